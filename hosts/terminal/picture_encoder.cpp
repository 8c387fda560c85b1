#include "hosts/terminal/picture_encoder.h"

#include <algorithm>

#include "hosts/terminal/expand_capability.h"

namespace korvand::hosts {

PictureEncoder::PictureEncoder(const TerminalCodes& codes, const GlyphBytes& glyphs,
                               ShownCell blank)
    : glyphs_(glyphs),
      moves_(codes),
      attributes_(codes),
      blank_(blank),
      clear_screen_(ExpandCapability(codes.clear_screen)),
      cursor_invisible_(ExpandCapability(codes.cursor_invisible)),
      cursor_normal_(ExpandCapability(codes.cursor_normal)),
      back_colour_erase_(codes.back_colour_erase),
      auto_right_margin_(codes.auto_right_margin),
      eat_newline_glitch_(codes.eat_newline_glitch) {}

void PictureEncoder::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  cursor_.reset();
}

void PictureEncoder::Forget() {
  cursor_.reset();
  cursor_visible_.reset();
  attributes_.Forget();
}

void PictureEncoder::MoveTo(Position to, std::string& out) {
  out += moves_.Shortest(cursor_, to);
  cursor_ = to;
}

// Where the cursor is after a glyph written at `row`, `col`. After the
// last column it is known only where the terminal does not wrap, or wraps
// at once; where the wrap waits for the next glyph, a move is ambiguous.
void PictureEncoder::Advance(int row, int col) {
  if (col + 1 < columns_)
    cursor_ = Position{row, col + 1};
  else if (!auto_right_margin_)
    cursor_ = Position{row, col};
  else if (!eat_newline_glitch_ && row + 1 < rows_)
    cursor_ = Position{row + 1, 0};
  else
    cursor_.reset();
}

void PictureEncoder::Put(int row, int col, const ShownCell& cell, std::string& out) {
  // A terminal that wraps at once would scroll after its last cell.
  if (row == rows_ - 1 && col == columns_ - 1 && auto_right_margin_ && !eat_newline_glitch_)
    return;
  attributes_.Change(cell.colour, out);
  out += glyphs_.bytes[cell.code];
  Advance(row, col);
}

bool PictureEncoder::WorthWritingAgain(const ShownRow& cells, int row, int from, int to) {
  if (cursor_ != Position{row, from})
    return false;
  const std::string move = moves_.Shortest(cursor_, Position{row, to});
  std::size_t bytes = 0;
  for (int col = from; col < to; ++col) {
    if (!attributes_.DrawsIn(cells[col].colour))
      return false;
    bytes += glyphs_.bytes[cells[col].code].size();
    if (bytes >= move.size())
      return false;
  }
  return true;
}

template <typename Changed>
void PictureEncoder::Runs(const ShownPicture& after, Changed changed, std::string& out) {
  const int rows = std::min(rows_, kPictureRows);
  for (int row = 0; row < rows; ++row) {
    const ShownRow& cells = after[row];
    int col = 0;
    while (col < kPictureColumns) {
      if (!changed(row, col)) {
        ++col;
        continue;
      }
      MoveTo(Position{row, col}, out);
      for (;;) {
        for (; col < kPictureColumns && changed(row, col); ++col)
          Put(row, col, cells[col], out);
        int next = col;
        while (next < kPictureColumns && !changed(row, next))
          ++next;
        if (next == kPictureColumns || !WorthWritingAgain(cells, row, col, next)) {
          col = next;
          break;
        }
        for (; col < next; ++col)
          Put(row, col, cells[col], out);
      }
    }
  }
}

void PictureEncoder::Change(const ShownPicture& before, const ShownPicture& after,
                            std::string& out) {
  Runs(
      after, [&](int row, int col) { return !(before[row][col] == after[row][col]); }, out);
}

void PictureEncoder::Full(const ShownPicture& after, std::string& out) {
  if (ClearTakesBackground()) {
    // The clear blanks every cell in grey on black; only the rest is drawn.
    Blank(out);
    Runs(
        after, [&](int row, int col) { return !(after[row][col] == blank_); }, out);
    return;
  }
  // A clear would leave the terminal's own background: every cell of the
  // picture is written, and only a terminal larger than it is cleared first.
  if (LargerThanThePicture() && !clear_screen_.empty())
    ClearInOwnColours(out);
  Runs(
      after, [](int, int) { return true; }, out);
}

bool PictureEncoder::ClearTakesBackground() const {
  return back_colour_erase_ && !clear_screen_.empty();
}

bool PictureEncoder::LargerThanThePicture() const {
  return rows_ > kPictureRows || columns_ > kPictureColumns;
}

void PictureEncoder::BlankThePicturesCells(std::string& out) {
  const int rows = std::min(rows_, kPictureRows);
  const int columns = std::min(columns_, kPictureColumns);
  for (int row = 0; row < rows; ++row) {
    MoveTo(Position{row, 0}, out);
    for (int col = 0; col < columns; ++col)
      Put(row, col, blank_, out);
  }
}

void PictureEncoder::Blank(std::string& out) {
  if (ClearTakesBackground()) {
    attributes_.Change(blank_.colour, out);
    out += clear_screen_;
    cursor_ = Position{0, 0};
    return;
  }
  if (LargerThanThePicture() && !clear_screen_.empty())
    ClearInOwnColours(out);
  BlankThePicturesCells(out);
}

void PictureEncoder::ClearInOwnColours(std::string& out) {
  attributes_.Reset(out);
  if (clear_screen_.empty()) {
    BlankThePicturesCells(out);
    return;
  }
  out += clear_screen_;
  cursor_ = Position{0, 0};
}

void PictureEncoder::Text(Position at, std::string_view text, const TerminalColour& colour,
                          std::string& out) {
  if (at.row >= rows_)
    return;
  MoveTo(at, out);
  for (std::size_t i = 0; i < text.size() && at.col + static_cast<int>(i) < columns_; ++i) {
    attributes_.Change(colour, out);
    out += text[i];
    Advance(at.row, at.col + static_cast<int>(i));
  }
}

void PictureEncoder::HideCursor(std::string& out) {
  if (cursor_visible_ != false)
    out += cursor_invisible_;
  cursor_visible_ = false;
}

void PictureEncoder::ShowCursorAt(Position at, std::string& out) {
  MoveTo(at, out);
  if (cursor_visible_ != true)
    out += cursor_normal_;
  cursor_visible_ = true;
}

}  // namespace korvand::hosts
