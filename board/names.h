// A player's name on the board: 1 to 16 letters, digits, blanks, '-', '_'
// or '.', trimmed; two names are the same whatever their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvand::board {

inline constexpr std::size_t kMaxNameLength = 16;

struct Name {
  std::string shown;  // trimmed, as given
  std::string key;    // lower case: what names are compared by
};

[[nodiscard]] std::optional<Name> CheckName(std::string_view text);

}  // namespace korvand::board
