// The screen model: the truth of what the display shows. The game reads it
// back to find hits; hosts only show it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace korvand::platform {

struct Cell {
  std::uint8_t ch = 32;  // code-page-437 code
  std::uint8_t fg = 7;   // 0 to 31; 16 to 31 blink
  std::uint8_t bg = 0;   // 0 to 7
  friend constexpr bool operator==(Cell, Cell) = default;
};

// A moment in one screen's change record, taken by whoever follows it.
struct ScreenMark {
  std::uint64_t screen = 0;  // no screen
  std::uint64_t writes = 0;
};

struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kMaxColumns = 80;
  using Row = std::array<Cell, kMaxColumns>;

  int width = 80;      // 40 or 80
  int cursor_row = 1;  // 1-based
  int cursor_col = 1;  // 1-based; width + 1 after a write in the last column
  bool cursor_visible = false;

  Screen() = default;
  // A copy is a screen of its own: a mark taken from one never vouches
  // for the other.
  Screen(const Screen& other) { *this = other; }
  Screen& operator=(const Screen& other) {
    width = other.width;
    cursor_row = other.cursor_row;
    cursor_col = other.cursor_col;
    cursor_visible = other.cursor_visible;
    cells_ = other.cells_;
    identity_ = NewIdentity();
    writes_ = 0;
    row_writes_.fill(0);
    return *this;
  }

  // 1-based; columns past `width` are never shown. The changing forms note
  // the row as changed.
  Cell& at(int row, int col) { return RowToChange(row)[col - 1]; }
  const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }
  [[nodiscard]] const Row& row(int row) const { return cells_[row - 1]; }
  Row& RowToChange(int row) {
    row_writes_[row - 1] = ++writes_;
    return cells_[row - 1];
  }
  void Fill(Cell cell) {
    for (int row = 1; row <= kRows; ++row)
      RowToChange(row).fill(cell);
  }

  // The change record: which rows may differ from what a follower saw when
  // it took `mark()`. Every row counts as changed for a mark of another
  // screen. Width and cursor are not in it; a follower compares them.
  [[nodiscard]] ScreenMark mark() const { return ScreenMark{identity_, writes_}; }
  [[nodiscard]] bool ChangedSince(ScreenMark mark) const {
    return mark.screen != identity_ || writes_ != mark.writes;
  }
  [[nodiscard]] bool RowChangedSince(int row, ScreenMark mark) const {
    return mark.screen != identity_ || row_writes_[row - 1] > mark.writes;
  }

  // This screen made like `source` by copying only the rows changed since
  // `seen`, a mark of it, which then marks it as it is now.
  void Follow(const Screen& source, ScreenMark& seen) {
    width = source.width;
    cursor_row = source.cursor_row;
    cursor_col = source.cursor_col;
    cursor_visible = source.cursor_visible;
    if (source.ChangedSince(seen)) {
      for (int row = 1; row <= kRows; ++row) {
        if (source.RowChangedSince(row, seen))
          RowToChange(row) = source.row(row);
      }
    }
    seen = source.mark();
  }

 private:
  static std::uint64_t NewIdentity() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::array<Row, kRows> cells_{};
  std::uint64_t identity_ = NewIdentity();
  std::uint64_t writes_ = 0;
  std::array<std::uint64_t, kRows> row_writes_{};
};

}  // namespace korvand::platform
