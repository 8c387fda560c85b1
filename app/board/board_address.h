// A board's address and a player's name as the terminal program takes them:
// checked before the terminal is taken, so a mistake is one clear line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvand::board_client {

struct BoardAddress {
  std::string url;  // "http://127.0.0.1:8461" or "https://host/path", no trailing '/'
  bool local = false;
};

// http:// only for this machine (localhost, 127.0.0.0/8, [::1]): a token
// sent in the clear over a network could be read on the way. Nothing with
// a user, a query or a fragment; at most 2048 bytes.
[[nodiscard]] std::optional<BoardAddress> ParseBoardAddress(std::string_view text,
                                                            std::string& why);

// The name trimmed: 1 to 16 of ASCII letters, digits, space, '-', '_', '.'.
[[nodiscard]] std::optional<std::string> CheckedName(std::string_view text, std::string& why);

}  // namespace korvand::board_client
