// The screen model in the terminal's own terms: 80 columns of cells, each
// a glyph and the terminal's colour for it, the 40-column screen doubled.
// Two cells that draw the same bytes in the same colour are equal, so a
// picture compared with the last one finds what the terminal must change.
#pragma once

#include <array>
#include <cstdint>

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
static_assert(sizeof(ShownCell) == 8);
using ShownRow = std::array<ShownCell, kPictureColumns>;
using ShownPicture = std::array<ShownRow, kPictureRows>;

}  // namespace korvand::hosts
