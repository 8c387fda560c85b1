// A Unicode character as the bytes a UTF-8 terminal takes.
#pragma once

#include <string>

namespace korvand::hosts {

[[nodiscard]] std::string Utf8(char32_t ch);

}  // namespace korvand::hosts
