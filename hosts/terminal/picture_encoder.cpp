/*
 * Builds the bytes that turn one picture on the terminal into another, or draw one from nothing.
 * Change, ChangeRow and Full all come down to marking cells in RowRuns, which Row splits into
 * runs; Reach brings the cursor to a run and Put writes its glyphs. MoveTo, Put and the clears
 * keep cursor_ in step with what was appended, and later choices rest on it, so the output must
 * reach the terminal whole and in order. SetSize must follow a change of size before more is
 * drawn, as it sets the origin picture places are counted from.
 */
#include "hosts/terminal/picture_encoder.h"

#include <algorithm>

#include "hosts/terminal/expand_capability.h"

namespace korvand::hosts {

// Keeps a reference to `glyphs`, which must outlive the encoder; the capabilities are expanded
// once, here.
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
  // Centred; a terminal of 24 rows shows the picture's first 24 from its top.
  origin_ = Position{std::max(0, (rows - kPictureRows) / 2),
                     std::max(0, (columns - kPictureColumns) / 2)};
  moves_.SetSize(columns, origin_);
  cursor_.reset();
}

// Size and origin stay, so drawing can go on without another SetSize; the next move starts from an
// unknown place, and the next hide or show is sent whatever was sent before.
void PictureEncoder::Forget() {
  cursor_.reset();
  cursor_visible_.reset();
  attributes_.Forget();
}

int PictureEncoder::PictureRowsShown() const {
  return std::clamp(rows_ - origin_.row, 0, kPictureRows);
}

void PictureEncoder::MoveTo(Position to, std::string& out) {
  if (!cursor_)
    out += moves_.Shortest(std::nullopt, to);
  else if (cursor_->wrap_pending)
    out += moves_.ShortestAfterWrap(cursor_->at.row, to);
  else
    out += moves_.Shortest(cursor_->at, to);
  cursor_ = Cursor{to};
}

// Where the cursor is after a glyph written at `written`. After the last
// column the terminal does not move it, or wraps at once, or (the newline
// glitch) keeps it there until the next glyph, which goes to the next row.
void PictureEncoder::Advance(Position written) {
  // On 80 columns a glyph at column 78 leaves the cursor at 79; one at 79 takes a branch below. In
  // the bottom row of a terminal that wraps at once the screen scrolls, and the place is given up
  // as unknown.
  if (written.col + 1 < columns_)
    cursor_ = Cursor{Position{written.row, written.col + 1}};
  else if (!auto_right_margin_)
    cursor_ = Cursor{written};
  else if (eat_newline_glitch_)
    cursor_ = Cursor{written, true};
  else if (written.row + 1 < rows_)
    cursor_ = Cursor{Position{written.row + 1, 0}};
  else
    cursor_.reset();
}

void PictureEncoder::Put(Position at, const ShownCell& cell, std::string& out) {
  // A terminal that wraps at once would scroll after its last cell.
  if (at.row == rows_ - 1 && at.col == columns_ - 1 && auto_right_margin_ && !eat_newline_glitch_)
    return;
  attributes_.Change(cell.colour, out);
  out += glyphs_.bytes[cell.code];
  Advance(at);
}

std::optional<int> PictureEncoder::RewritableFrom(Position to) const {
  if (!cursor_)
    return std::nullopt;
  const Position at = cursor_->at;
  if (!cursor_->wrap_pending) {
    // Only forward along the same row, and not from left of the picture, where there are no cells
    // to write again. With the origin at column 10, a cursor at 15 gives picture column 5.
    if (at.row == to.row && at.col < to.col && at.col >= origin_.col)
      return at.col - origin_.col;
    return std::nullopt;
  }
  // The next glyph goes to the start of the next row: the picture's, where
  // the picture is as wide as the terminal.
  if (origin_.col == 0 && at.row + 1 == to.row)
    return 0;
  return std::nullopt;
}

void PictureEncoder::Reach(int row, int col, const ShownRow& cells, std::string& out) {
  const Position to = OnTerminal(row, col);
  // With a wrap pending, `at` is the cell last written, not where the next glyph lands, so it does
  // not count as being there.
  if (cursor_ && !cursor_->wrap_pending && cursor_->at == to)
    return;
  const std::optional<int> from = RewritableFrom(to);
  if (!from) {
    MoveTo(to, out);
    return;
  }
  // MoveTo changes cursor_ even when its bytes go to a trial string, so the old place is kept to
  // go back to.
  const Cursor before = *cursor_;
  std::string move;
  MoveTo(to, move);
  // Each way weighed with the colour change the run's first cell then needs.
  AttributeChanges::Pen pen = attributes_.pen();
  const std::size_t by_move = move.size() + attributes_.CostOfChange(pen, cells[col].colour);
  pen = attributes_.pen();
  std::size_t by_writing = 0;
  // Cell `col` adds its colour change but not its glyph, which both ways write. From column 10 to
  // 12 in one unchanged colour with one-byte glyphs, writing costs 2 and beats a 4-byte move. The
  // count stops once it cannot win; a tie goes to the move.
  for (int c = *from; c <= col && by_writing < by_move; ++c) {
    by_writing += attributes_.CostOfChange(pen, cells[c].colour);
    if (c < col)
      by_writing += glyphs_.bytes[cells[c].code].size();
  }
  if (by_writing >= by_move) {
    out += move;
    return;
  }
  cursor_ = before;
  for (int c = *from; c < col; ++c)
    Put(OnTerminal(row, c), cells[c], out);
}

// With columns 3, 4 and 9 changed, it reaches 3, writes 3 and 4, then reaches 9. The unmarked
// cells between must already show what `cells` holds, which is why Reach may write them again.
void PictureEncoder::Row(int row, const ShownRow& cells, const RowChanges& changed,
                         std::string& out) {
  int col = 0;
  for (;;) {
    while (col < kPictureColumns && !changed[col])
      ++col;
    if (col == kPictureColumns)
      return;
    Reach(row, col, cells, out);
    for (; col < kPictureColumns && changed[col]; ++col)
      Put(OnTerminal(row, col), cells[col], out);
  }
}

template <typename Changed>
void PictureEncoder::RowRuns(int row, const ShownRow& after, Changed changed, std::string& out) {
  // Columns the terminal lacks stay false in `changes`, so Row does not write past the right edge.
  const int columns = std::min(columns_ - origin_.col, kPictureColumns);
  RowChanges changes{};
  bool any = false;
  for (int col = 0; col < columns; ++col) {
    changes[col] = changed(col);
    any = any || changes[col];
  }
  if (any)
    Row(row, after, changes, out);
}

template <typename Changed>
void PictureEncoder::Runs(const ShownPicture& after, Changed changed, std::string& out) {
  const int rows = PictureRowsShown();
  for (int row = 0; row < rows; ++row)
    RowRuns(
        row, after[row], [&](int col) { return changed(row, col); }, out);
}

void PictureEncoder::Change(const ShownPicture& before, const ShownPicture& after,
                            std::string& out) {
  Runs(
      after, [&](int row, int col) { return !(before[row][col] == after[row][col]); }, out);
}

void PictureEncoder::ChangeRow(int row, const ShownRow& before, const ShownRow& after,
                               std::string& out) {
  if (row >= PictureRowsShown())
    return;
  RowRuns(
      row, after, [&](int col) { return !(before[col] == after[col]); }, out);
}

void PictureEncoder::Full(const ShownPicture& after, std::string& out) {
  if (ClearTakesBackground()) {
    // The clear blanks every cell in black; only the rest is drawn.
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
  const int rows = PictureRowsShown();
  const int columns = std::min(columns_ - origin_.col, kPictureColumns);
  for (int row = 0; row < rows; ++row) {
    MoveTo(OnTerminal(row, 0), out);
    for (int col = 0; col < columns; ++col)
      Put(OnTerminal(row, col), blank_, out);
  }
}

void PictureEncoder::Blank(std::string& out) {
  if (ClearTakesBackground()) {
    // The colour comes first, as this clear fills the screen with the current background.
    attributes_.Change(blank_.colour, out);
    out += clear_screen_;
    cursor_ = Cursor{Position{0, 0}};
    return;
  }
  if (LargerThanThePicture() && !clear_screen_.empty())
    ClearInOwnColours(out);
  BlankThePicturesCells(out);
}

void PictureEncoder::ClearInOwnColours(std::string& out) {
  // Reset before the clear, so that a terminal that fills with the current background fills with
  // its own.
  attributes_.Reset(out);
  if (clear_screen_.empty()) {
    BlankThePicturesCells(out);
    return;
  }
  out += clear_screen_;
  cursor_ = Cursor{Position{0, 0}};
}

void PictureEncoder::Text(Position at, std::string_view text, const TerminalColour& colour,
                          std::string& out) {
  if (at.row >= rows_)
    return;
  MoveTo(at, out);
  // Text past the right edge is cut. The colour is set inside the loop, so an empty text sends no
  // colour change.
  for (std::size_t i = 0; i < text.size() && at.col + static_cast<int>(i) < columns_; ++i) {
    attributes_.Change(colour, out);
    out += text[i];
    Advance(Position{at.row, at.col + static_cast<int>(i)});
  }
}

void PictureEncoder::HideCursor(std::string& out) {
  // An unknown state differs from false as well, so the first hide after Forget is sent.
  if (cursor_visible_ != false)
    out += cursor_invisible_;
  cursor_visible_ = false;
}

void PictureEncoder::ShowCursorAt(Position at, std::string& out) {
  MoveTo(OnTerminal(at.row, at.col), out);
  if (cursor_visible_ != true)
    out += cursor_normal_;
  cursor_visible_ = true;
}

}  // namespace korvand::hosts
