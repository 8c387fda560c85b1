#include "bench/least_bytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/real/cell_doubling.h"
#include "hosts/real/glyphs.h"

namespace korvand::bench {

namespace {

std::size_t Digits(int n) {
  return std::to_string(n).size();
}

// ESC [ n X, with n left out where it is 1 (the default).
std::size_t RelativeMove(int n) {
  return 3 + (n == 1 ? 0 : Digits(n));
}

// ESC [ row ; col H, with the parts that are 1 left out (1-based).
std::size_t AbsoluteMove(int row, int col) {
  std::size_t bytes = 3;  // ESC [ H
  if (row != 1)
    bytes += Digits(row);
  if (col != 1)
    bytes += 1 + Digits(col);
  return bytes;
}

// The SGR parameters of a colour: 3x for the base eight, 9x for the bright
// ones where the terminal has them; backgrounds are always of the eight.
std::string Foreground(int colour) {
  return colour >= 8 ? "9" + std::to_string(colour - 8) : "3" + std::to_string(colour);
}
std::string Background(int colour) {
  return "4" + std::to_string(colour);
}

}  // namespace

std::size_t Utf8Length(char32_t ch) {
  if (ch < 0x80)
    return 1;
  if (ch < 0x800)
    return 2;
  if (ch < 0x10000)
    return 3;
  return 4;
}

LeastBytes::Row LeastBytes::RowOf(const platform::Screen& screen, int row) const {
  Row cells{};
  for (int col = 1; col <= screen.width; ++col) {
    const platform::Cell cell = screen.at(row, col);
    const hosts::TerminalColour colour = hosts::MapColour(cell.fg, cell.bg, colours_);
    if (screen.width == 40) {
      cells[2 * (col - 1)] = {hosts::Cp437ToUnicode(cell.ch), colour};
      cells[2 * (col - 1) + 1] = {hosts::Cp437ToUnicode(hosts::RightHalfOf(cell.ch)), colour};
    } else {
      cells[col - 1] = {hosts::Cp437ToUnicode(cell.ch), colour};
    }
  }
  return cells;
}

std::size_t LeastBytes::MoveTo(int row, int col) {
  std::size_t bytes = AbsoluteMove(row + 1, col + 1);
  if (cursor_row_ && cursor_col_) {
    const int dr = row - *cursor_row_;
    const int dc = col - *cursor_col_;
    if (dr == 0 && dc == 0)
      bytes = 0;
    else if (dr == 0)
      bytes = std::min(bytes, col == 0 ? std::size_t{1} : RelativeMove(dc > 0 ? dc : -dc));
    else if (dc == 0)
      bytes = std::min(bytes, RelativeMove(dr > 0 ? dr : -dr));
    else if (dr == 1 && col == 0)
      bytes = std::min(bytes, std::size_t{2});  // CR LF
  }
  cursor_row_ = row;
  cursor_col_ = col;
  return bytes;
}

std::size_t LeastBytes::SetColour(const hosts::TerminalColour& colour) {
  if (colour_ && *colour_ == colour)
    return 0;
  std::vector<std::string> parameters;
  const bool known = colour_.has_value();
  if (!known || colour_->foreground != colour.foreground)
    parameters.push_back(Foreground(colour.foreground));
  if (!known || colour_->background != colour.background)
    parameters.push_back(Background(colour.background));
  if ((known && colour_->bold != colour.bold) || (!known && colour.bold))
    parameters.push_back(colour.bold ? "1" : "22");
  if ((known && colour_->blink != colour.blink) || (!known && colour.blink))
    parameters.push_back(colour.blink ? "5" : "25");
  std::size_t bytes = 3 + parameters.size() - 1;  // ESC [ m and the separators
  for (const std::string& parameter : parameters)
    bytes += parameter.size();
  colour_ = colour;
  return bytes;
}

std::size_t LeastBytes::Change(const platform::Screen& before, const platform::Screen& after) {
  return Runs(before, after, false);
}

std::size_t LeastBytes::Runs(const platform::Screen& before, const platform::Screen& after,
                             bool every_cell) {
  std::size_t bytes = 0;
  for (int row = 1; row <= rows_; ++row) {
    const Row old_cells = RowOf(before, row);
    const Row new_cells = RowOf(after, row);
    const auto changed = [&](int col) { return every_cell || !(new_cells[col] == old_cells[col]); };
    for (int col = 0; col < kColumns; ++col) {
      if (!changed(col))
        continue;
      // A run: one move, then the cells until the next unchanged one.
      bytes += MoveTo(row - 1, col);
      for (; col < kColumns && changed(col); ++col) {
        bytes += SetColour(new_cells[col].colour) + Utf8Length(new_cells[col].glyph);
      }
      cursor_col_ = col;
      if (col == kColumns)
        cursor_row_.reset();  // the wrap is pending: only an absolute move is sure
    }
  }
  return bytes;
}

std::size_t LeastBytes::Full(const platform::Screen& after) {
  platform::Screen blank{};
  blank.width = after.width;
  for (auto& row : blank.cells)
    row.fill(platform::Cell{32, 7, 0});
  cursor_row_.reset();
  colour_.reset();
  if (!back_colour_erase_)
    return Runs(blank, after, true);
  // Grey on black, then ESC [ 2 J, which clears in that background.
  const std::size_t bytes = SetColour(hosts::MapColour(7, 0, colours_)) + 4;
  return bytes + Runs(blank, after, false);
}

}  // namespace korvand::bench
