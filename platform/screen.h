// The screen model: the truth of what the display shows. The game reads it
// back to find hits; hosts only show it.
#pragma once

#include <array>
#include <cstdint>

namespace korvand::platform {

struct Cell {
  std::uint8_t ch = 32;  // code-page-437 code
  std::uint8_t fg = 7;   // 0 to 31; 16 to 31 blink
  std::uint8_t bg = 0;   // 0 to 7
  friend constexpr bool operator==(Cell, Cell) = default;
};

struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kMaxColumns = 80;

  int width = 80;      // 40 or 80
  int cursor_row = 1;  // 1-based
  int cursor_col = 1;  // 1-based; width + 1 after a write in the last column
  bool cursor_visible = false;
  std::array<std::array<Cell, kMaxColumns>, kRows> cells{};

  // 1-based; columns past `width` are never shown.
  Cell& at(int row, int col) { return cells[row - 1][col - 1]; }
  const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
};

}  // namespace korvand::platform
