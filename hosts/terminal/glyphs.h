// Code-page-437 glyphs on a terminal: each of the 256 codes as its Unicode
// character, and as a plain ASCII stand-in for terminals whose locale cannot
// show Unicode. Every entry is printable, so no code ever reaches the
// terminal as a control byte.
#pragma once

#include <cstdint>
#include <optional>

namespace korvand::hosts {

// The Unicode character that shows `code`; 0 to 31 and 127 give their
// picture glyphs (smileys, suits, arrows, the house), 0 shows as a blank.
[[nodiscard]] char32_t Cp437ToUnicode(std::uint8_t code);

// The code that `ch` shows, or nothing when code page 437 has no such glyph.
// The inverse of Cp437ToUnicode for every code but 0, whose blank is 32's.
[[nodiscard]] std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// A printable ASCII character (32 to 126) that looks most like `code`.
[[nodiscard]] char Cp437ToAscii(std::uint8_t code);

}  // namespace korvand::hosts
