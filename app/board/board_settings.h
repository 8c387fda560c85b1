// The board and name given once, in $XDG_CONFIG_HOME/korvand/korvand.conf:
// lines of "board = URL" and "name = NAME", blank lines and "#" comments.
// Never a token: that is the state directory's alone.
#pragma once

#include <optional>
#include <string>

namespace korvand::board_client {

struct BoardSettings {
  std::string board;  // empty where not given
  std::string name;
};

// The settings, empty where there is no file; nothing with `why` set
// ("FILE line N: ...") where the file is there but wrong.
[[nodiscard]] std::optional<BoardSettings> ReadBoardSettings(std::string& why);

// The settings in `text`, the file's name given as `file` for the message.
[[nodiscard]] std::optional<BoardSettings> ParseBoardSettings(const std::string& text,
                                                              const std::string& file,
                                                              std::string& why);

}  // namespace korvand::board_client
