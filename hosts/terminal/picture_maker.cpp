/*
 * Translates the screen model into cells that can be compared and drawn. The constructor fills the
 * glyph and colour tables, and each cell then goes through CellOf, which only looks things up.
 * Make is MakeRow for each row, so a row made alone equals the same row of a whole picture.
 */
#include "hosts/terminal/picture_maker.h"

#include <algorithm>

#include "hosts/terminal/cell_doubling.h"

namespace korvand::hosts {

constexpr std::uint8_t kBlankCode = 32;
constexpr int kGrey = 7;
constexpr int kBlack = 0;

PictureMaker::PictureMaker(const GlyphBytes& glyphs, int terminal_colours, Blanks blanks)
    : same_as_(glyphs.same_as) {
  for (int code = 0; code < 256; ++code)
    right_half_[code] = RightHalfOf(static_cast<std::uint8_t>(code));
  // Background 1 with foreground 14 lands at 1 * 32 + 14 = 46, the index CellOf computes.
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 32; ++foreground)
      colours_[background * 32 + foreground] = MapColour(foreground, background, terminal_colours);
  }
  blank_colours_ = colours_;
  if (blanks == Blanks::kOnlyTheirBackground) {
    for (TerminalColour& colour : blank_colours_)
      colour = TerminalColour{kAnyForeground, colour.background, false, false};
  }
}

// Codes with the same same_as_ entry become one code, so cells differing only in that compare
// equal; those sharing the blank's entry take the blank colours. The masks keep the index below
// 256.
ShownCell PictureMaker::CellOf(std::uint8_t code, platform::Cell cell) const {
  const std::uint8_t shown = same_as_[code];
  const auto& colours = shown == same_as_[kBlankCode] ? blank_colours_ : colours_;
  return ShownCell{shown, colours[(cell.bg & 7) * 32 + (cell.fg & 31)]};
}

ShownCell PictureMaker::Blank() const {
  return CellOf(kBlankCode, platform::Cell{kBlankCode, kGrey, kBlack});
}

void PictureMaker::Make(const platform::Screen& model, ShownPicture& picture) const {
  for (int row = 0; row < kPictureRows; ++row)
    MakeRow(model, row, picture[row]);
}

void PictureMaker::MakeRow(const platform::Screen& model, int row, ShownRow& shown) const {
  const platform::Screen::Row& cells = model.row(row + 1);
  // Model column 5 fills picture columns 10 and 11, both in its colours.
  if (model.width == 40) {
    for (int col = 0; col < 40; ++col) {
      shown[2 * col] = CellOf(cells[col].ch, cells[col]);
      shown[2 * col + 1] = CellOf(right_half_[cells[col].ch], cells[col]);
    }
  } else {
    for (int col = 0; col < kPictureColumns; ++col)
      shown[col] = CellOf(cells[col].ch, cells[col]);
  }
}

Position CursorPlaceIn(const platform::Screen& model) {
  const int row = std::clamp(model.cursor_row, 1, platform::Screen::kRows);
  // At width 40, cursor column 41 is held at 40 and gives 2 * 39 = 78.
  const int col = std::clamp(model.cursor_col, 1, model.width);
  const bool doubled = model.width * 2 == kPictureColumns;
  return Position{row - 1, doubled ? 2 * (col - 1) : col - 1};
}

}  // namespace korvand::hosts
