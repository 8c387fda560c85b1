// The bytes of one picture reach the terminal in one write where the
// terminal takes them so; the rest follows until all of it is out.
#pragma once

#include <string_view>

namespace korvand::hosts {

// Writes all of `bytes` to `fd`, waiting where the terminal is slow to take
// them; false when it is gone (the write fails, or it has hung up), with
// errno telling why.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

}  // namespace korvand::hosts
