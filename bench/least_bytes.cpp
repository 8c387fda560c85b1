#include "bench/least_bytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/terminal/cell_doubling.h"
#include "hosts/terminal/glyphs.h"
#include "hosts/terminal/utf8.h"

namespace korvand::bench {

namespace {

const std::string kEscape = "\x1b[";

// ESC [ n X, with n left out where it is 1 (the default).
std::string RelativeMove(int n, char direction) {
  return kEscape + (n == 1 ? "" : std::to_string(n)) + direction;
}

// ESC [ row ; col H, with the parts that are 1 left out (1-based).
std::string AbsoluteMove(int row, int col) {
  return kEscape + (row == 1 ? "" : std::to_string(row)) +
         (col == 1 ? "" : ";" + std::to_string(col)) + "H";
}

// The SGR parameters of a colour: 3x for the base eight, 9x for the bright
// ones where the terminal has them; backgrounds are always of the eight.
std::string Foreground(int colour) {
  return colour >= 8 ? "9" + std::to_string(colour - 8) : "3" + std::to_string(colour);
}
std::string Background(int colour) {
  return "4" + std::to_string(colour);
}

const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

}  // namespace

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

std::string LeastBytes::MoveTo(int row, int col) {
  std::string move = AbsoluteMove(row + 1, col + 1);
  if (cursor_row_ && cursor_col_) {
    const int dr = row - *cursor_row_;
    const int dc = col - *cursor_col_;
    if (dr == 0 && dc == 0)
      move.clear();
    else if (dr == 0 && col == 0)
      move = "\r";
    else if (dr == 0)
      move = Shorter(move, RelativeMove(dc > 0 ? dc : -dc, dc > 0 ? 'C' : 'D'));
    else if (dc == 0)
      move = Shorter(move, RelativeMove(dr > 0 ? dr : -dr, dr > 0 ? 'B' : 'A'));
    else if (dr == 1 && col == 0)
      move = "\r\n";
  }
  cursor_row_ = row;
  cursor_col_ = col;
  return move;
}

std::string LeastBytes::SetColour(const hosts::TerminalColour& colour) {
  if (colour_ && *colour_ == colour)
    return "";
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
  std::string sgr = kEscape;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    sgr += (i == 0 ? "" : ";") + parameters[i];
  colour_ = colour;
  return sgr + "m";
}

std::size_t LeastBytes::Change(const platform::Screen& before, const platform::Screen& after) {
  bytes_.clear();
  Runs(before, after, false);
  return bytes_.size();
}

void LeastBytes::Runs(const platform::Screen& before, const platform::Screen& after,
                      bool every_cell) {
  for (int row = 1; row <= rows_; ++row) {
    const Row old_cells = RowOf(before, row);
    const Row new_cells = RowOf(after, row);
    const auto changed = [&](int col) { return every_cell || !(new_cells[col] == old_cells[col]); };
    for (int col = 0; col < kColumns; ++col) {
      if (!changed(col))
        continue;
      // A run: one move, then the cells until the next unchanged one.
      bytes_ += MoveTo(row - 1, col);
      for (; col < kColumns && changed(col); ++col) {
        bytes_ += SetColour(new_cells[col].colour);
        bytes_ += hosts::Utf8(new_cells[col].glyph);
      }
      cursor_col_ = col;
      if (col == kColumns)
        cursor_row_.reset();  // the wrap is pending: only an absolute move is sure
    }
  }
}

std::size_t LeastBytes::Full(const platform::Screen& after) {
  platform::Screen blank{};
  blank.width = after.width;
  for (auto& row : blank.cells)
    row.fill(platform::Cell{32, 7, 0});
  cursor_row_.reset();
  colour_.reset();
  bytes_.clear();
  if (back_colour_erase_) {
    // Grey on black, then a clear, which takes that background.
    bytes_ += SetColour(hosts::MapColour(7, 0, colours_)) + "\x1b[2J";
    Runs(blank, after, false);
  } else {
    Runs(blank, after, true);
  }
  return bytes_.size();
}

}  // namespace korvand::bench
