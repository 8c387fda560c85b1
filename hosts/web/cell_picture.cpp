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
    : glyphs_(MakeGlyphBytes(ShowsEveryGlyph)), maker_(glyphs_, kSixteenColours) {
  maker_.Make(platform::Screen{}, picture_);
  for (int row = 0; row < kPictureRows; ++row) {
    for (int col = 0; col < kPictureColumns; ++col)
      cells_[row * kPictureColumns + col] = PageCellOf(picture_[row][col]);
  }
}

bool CellPicture::Update(const platform::Screen& model) {
  maker_.Make(model, picture_);
  bool changed = false;
  for (int row = 0; row < kPictureRows; ++row) {
    for (int col = 0; col < kPictureColumns; ++col) {
      const PageCell cell = PageCellOf(picture_[row][col]);
      PageCell& kept = cells_[row * kPictureColumns + col];
      if (std::memcmp(&cell, &kept, sizeof cell) != 0) {
        kept = cell;
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace korvand::hosts
