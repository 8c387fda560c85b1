// The bytes that draw each code page 437 code on one terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvand::hosts {

struct GlyphBytes {
  std::array<std::string, 256> bytes;
  std::array<std::uint8_t, 256> same_as{};  // the first code with the same bytes
};

// Each code's Unicode glyph in UTF-8 where `shows(glyph)` says the terminal
// can, else its ASCII stand-in.
[[nodiscard]] GlyphBytes MakeGlyphBytes(bool (*shows)(char32_t glyph));

}  // namespace korvand::hosts
