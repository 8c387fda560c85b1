/*
 * Writes text into the cells of a screen model at its cursor, in the current colour. Print breaks
 * the row before a text that does not fit, PutChar before a character past the last column; both
 * go through LineEnd, which scrolls when needed. A filled row therefore leaves the cursor at width
 * + 1 until more is written.
 */
#include "platform/console.h"

#include <utility>

namespace korvand::platform {

namespace {
constexpr int kLastScrollingRow = 24;
}

void Console::Clear() {
  screen_.Fill(Blank());
  screen_.cursor_row = 1;
  screen_.cursor_col = 1;
}

void Console::SetWidth(int width) {
  if (width == screen_.width) {
    return;
  }
  screen_.width = width;
  Clear();
}

void Console::SetColor(int foreground, int background) {
  foreground_ = static_cast<std::uint8_t>(foreground);
  background_ = static_cast<std::uint8_t>(background % 8);
}

void Console::Locate(int row, int col) {
  screen_.cursor_row = row;
  screen_.cursor_col = col;
}

void Console::Print(std::string_view text) {
  // With width 80 and the cursor at column 71 there are 10 cells left: 10 characters stay, 11
  // start the next row.
  const int room = screen_.width - screen_.cursor_col + 1;
  if (static_cast<int>(text.size()) > room && screen_.cursor_col != 1) {
    LineEnd();
  }
  for (char c : text) {
    PutChar(static_cast<std::uint8_t>(c));
  }
}

void Console::PutChar(std::uint8_t ch) {
  if (screen_.cursor_col > screen_.width) {
    LineEnd();
  }
  // The same cell written again is no change to follow.
  const Cell cell{ch, foreground_, background_};
  if (std::as_const(screen_).at(screen_.cursor_row, screen_.cursor_col) != cell)
    screen_.at(screen_.cursor_row, screen_.cursor_col) = cell;
  ++screen_.cursor_col;
}

void Console::LineEnd() {
  screen_.cursor_col = 1;
  if (screen_.cursor_row >= kLastScrollingRow) {
    ScrollUp();
    screen_.cursor_row = kLastScrollingRow;
  } else {
    ++screen_.cursor_row;
  }
}

void Console::ScrollUp() {
  // Top down, so each row is copied before it is overwritten.
  for (int row = 1; row < kLastScrollingRow; ++row) {
    screen_.RowToChange(row) = screen_.row(row + 1);
  }
  screen_.RowToChange(kLastScrollingRow).fill(Blank());
  ++scrolls_;
}

}  // namespace korvand::platform
