// The screen model in the terminal's own terms: 80 columns of cells, each
// a glyph and the terminal's colour for it, the 40-column screen doubled.
// Two cells that draw the same bytes in the same colour are equal, so a
// picture compared with the last one finds what the terminal must change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hosts/terminal/colours.h"
#include "platform/screen.h"

namespace korvand::hosts {

constexpr int kPictureColumns = 80;
constexpr int kPictureRows = platform::Screen::kRows;

struct ShownCell {
  std::uint8_t code = 32;  // the first code page 437 code drawn with these bytes
  TerminalColour colour;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};
using ShownRow = std::array<ShownCell, kPictureColumns>;
using ShownPicture = std::array<ShownRow, kPictureRows>;

// The bytes that draw each code: its Unicode glyph in UTF-8 where
// `shows(glyph)` says the terminal can, else its ASCII stand-in.
struct GlyphBytes {
  std::array<std::string, 256> bytes;
  std::array<std::uint8_t, 256> same_as{};  // the first code with the same bytes
};
GlyphBytes MakeGlyphBytes(bool (*shows)(char32_t glyph));

std::string Utf8(char32_t ch);

// Turns models into pictures; its tables are made once.
class PictureMaker {
 public:
  PictureMaker(const GlyphBytes& glyphs, int terminal_colours);

  void Make(const platform::Screen& model, ShownPicture& picture) const;
  // A blank in grey on black: what a clear leaves on a terminal whose
  // clear takes the background.
  ShownCell Blank() const;

 private:
  ShownCell CellOf(std::uint8_t code, platform::Cell cell) const;

  std::array<std::uint8_t, 256> same_as_{};
  std::array<std::uint8_t, 256> right_half_{};
  std::array<TerminalColour, 32 * 8> colours_{};  // by background * 32 + foreground
};

}  // namespace korvand::hosts
