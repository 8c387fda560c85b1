// Turns screen models into pictures in the terminal's terms; its tables are
// made once.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/terminal/colours.h"
#include "hosts/terminal/glyph_bytes.h"
#include "hosts/terminal/shown_picture.h"
#include "platform/screen.h"

namespace korvand::hosts {

class PictureMaker {
 public:
  PictureMaker(const GlyphBytes& glyphs, int terminal_colours);

  void Make(const platform::Screen& model, ShownPicture& picture) const;
  // A blank in grey on black: what a clear leaves on a terminal whose
  // clear takes the background.
  [[nodiscard]] ShownCell Blank() const;

 private:
  ShownCell CellOf(std::uint8_t code, platform::Cell cell) const;

  std::array<std::uint8_t, 256> same_as_{};
  std::array<std::uint8_t, 256> right_half_{};
  std::array<TerminalColour, 32 * 8> colours_{};  // by background * 32 + foreground
};

}  // namespace korvand::hosts
