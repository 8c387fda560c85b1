/*
 * Makes each model into a terminal picture, translates that to page cells and keeps them, so that
 * the next update can list the cells that differ.
 */
#include "hosts/web/cell_picture.h"

#include <cstring>

#include "hosts/terminal/colours.h"
#include "hosts/terminal/glyphs.h"

namespace korvand::hosts {

namespace {

constexpr int kSixteenColours = 16;

bool ShowsEveryGlyph(char32_t) {
  return true;
}

PageCell PageCellOf(const ShownCell& shown) {
  // The picture counts colours as a terminal does; the page as the display.
  return PageCell{
      .character = static_cast<std::uint32_t>(Cp437ToUnicode(shown.code)),
      .foreground = static_cast<std::uint8_t>(SwapRedAndBlue(shown.colour.foreground)),
      .background = static_cast<std::uint8_t>(SwapRedAndBlue(shown.colour.background)),
      .blink = static_cast<std::uint8_t>(shown.colour.blink ? 1 : 0),
  };
}

}  // namespace

CellPicture::CellPicture()
    : glyphs_(MakeGlyphBytes(ShowsEveryGlyph)), maker_(glyphs_, kSixteenColours) {}

bool CellPicture::Update(const platform::Screen& model) {
  maker_.Make(model, picture_);
  changed_count_ = 0;
  for (int row = 0; row < kPictureRows; ++row) {
    for (int col = 0; col < kPictureColumns; ++col) {
      const PageCell cell = PageCellOf(picture_[row][col]);
      const int index = row * kPictureColumns + col;
      // Comparing raw bytes works because PageCell's fields fill its eight bytes without padding
      // and unused stays 0. Before the first update cells_ holds default blanks the page has not
      // been given, so shown_before_ must force those into the list too.
      if (!shown_before_ || std::memcmp(&cell, &cells_[index], sizeof cell) != 0) {
        cells_[index] = cell;
        // Row 2, column 5 is listed as 165.
        changed_[changed_count_++] = static_cast<std::uint16_t>(index);
      }
    }
  }
  shown_before_ = true;
  return changed_count_ > 0;
}

}  // namespace korvand::hosts
