// The screen model as the page's 80 x 25 cells, made by the terminal
// renderer's own picture maker with every glyph in Unicode and sixteen
// colours: so the page shows each cell as a UTF-8 terminal does, the
// 40-column screen doubled the same way.
#pragma once

#include <array>

#include "hosts/terminal/glyph_bytes.h"
#include "hosts/terminal/picture_maker.h"
#include "hosts/terminal/shown_picture.h"
#include "hosts/web/page_cell.h"
#include "platform/screen.h"

namespace korvand::hosts {

class CellPicture {
 public:
  static constexpr int kCells = kPictureColumns * kPictureRows;

  CellPicture();

  // Makes the cells of `model`; true when any differs from the last ones.
  bool Update(const platform::Screen& model);
  [[nodiscard]] const PageCell* cells() const { return cells_.data(); }

 private:
  GlyphBytes glyphs_;
  PictureMaker maker_;
  ShownPicture picture_{};
  std::array<PageCell, kCells> cells_{};
};

}  // namespace korvand::hosts
