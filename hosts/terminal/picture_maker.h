// Turns screen models into pictures in the terminal's terms; its tables are
// made once. For a terminal, a blank is only its background
// (kAnyForeground): two blanks over one background look the same, and a
// blank draws in whatever foreground the terminal has.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/terminal/colours.h"
#include "hosts/terminal/glyph_bytes.h"
#include "hosts/terminal/position.h"
#include "hosts/terminal/shown_picture.h"
#include "platform/screen.h"

namespace korvand::hosts {

class PictureMaker {
 public:
  enum class Blanks { kInTheirColours, kOnlyTheirBackground };

  PictureMaker(const GlyphBytes& glyphs, int terminal_colours,
               Blanks blanks = Blanks::kInTheirColours);

  void Make(const platform::Screen& model, ShownPicture& picture) const;
  // The picture's row `row` (0-based) alone.
  void MakeRow(const platform::Screen& model, int row, ShownRow& shown) const;
  // A blank in grey on black: what a clear leaves on a terminal whose
  // clear takes the background.
  [[nodiscard]] ShownCell Blank() const;
  // Grey on black, for text beside the picture.
  [[nodiscard]] TerminalColour Grey() const { return colours_[kGreyOnBlack]; }

 private:
  ShownCell CellOf(std::uint8_t code, platform::Cell cell) const;

  std::array<std::uint8_t, 256> same_as_{};
  std::array<std::uint8_t, 256> right_half_{};
  static constexpr int kGreyOnBlack = 7;
  std::array<TerminalColour, 32 * 8> colours_{};        // by background * 32 + foreground
  std::array<TerminalColour, 32 * 8> blank_colours_{};  // the same, for a blank
};

// Where the model's cursor stands in its picture, from 0: on the left half
// of a doubled cell of the 40-column screen, and on the last column after a
// write in it (the model's width + 1). Every host places the cursor so.
[[nodiscard]] Position CursorPlaceIn(const platform::Screen& model);

}  // namespace korvand::hosts
