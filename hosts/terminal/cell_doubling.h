// The 40-column screen keeps its width on an 80-column terminal: each cell
// takes two terminal columns, its glyph and then a right half that carries
// the glyph on, so boxes close and block letters stay whole.
#pragma once

#include <cstdint>

namespace korvand::hosts {

// The code shown in the right column of a doubled cell: the same shade or
// block; a horizontal line (single or double, as the glyph's own) after a
// glyph whose line runs on to the right; else a blank.
[[nodiscard]] std::uint8_t RightHalfOf(std::uint8_t code);

}  // namespace korvand::hosts
