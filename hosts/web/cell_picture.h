// The screen model as the page's 80 x 25 cells, made by the terminal
// renderer's own picture maker with every glyph in Unicode and sixteen
// colours: so the page shows each cell as a UTF-8 terminal does, the
// 40-column screen doubled the same way.
#pragma once

#include <array>
#include <cstdint>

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

  // Makes the cells of `model` and lists those that differ from the last
  // ones, so the page touches only what a frame changed; true when any did.
  bool Update(const platform::Screen& model);
  [[nodiscard]] const PageCell* cells() const { return cells_.data(); }
  // The indices (row * 80 + column, from 0) of the cells the last update changed.
  [[nodiscard]] const std::uint16_t* changed() const { return changed_.data(); }
  [[nodiscard]] int changed_count() const { return changed_count_; }

 private:
  GlyphBytes glyphs_;
  PictureMaker maker_;
  ShownPicture picture_{};
  std::array<PageCell, kCells> cells_{};
  std::array<std::uint16_t, kCells> changed_{};
  int changed_count_ = 0;
  bool shown_before_ = false;  // the first update lists every cell: the page starts with none
};

}  // namespace korvand::hosts
