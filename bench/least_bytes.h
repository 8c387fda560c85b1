// The floor a terminal needs to show a change of picture, to weigh what a
// renderer sends against. The changed runs are taken in reading order; each
// is reached from where the cursor stands by the cheapest of every cursor
// form the terminal's terminfo entry has (its address, the address of a
// column or a row, single and counted steps, return, newline, reverse index,
// home, tab stops forward and back, next line), one vertical with one
// horizontal part, or by writing again the cells between in their own
// colours; then each cell's colour where it changes (one SGR with only the
// parts that differ) and its glyph's bytes. A blank shows only its
// background: in any foreground it costs the same, and a blank that keeps
// its background is no change. No other order of the runs is searched.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/colours.h"
#include "platform/screen.h"

namespace korvand::bench {

// Calls `read` with curses' current terminal set up for `type` (false where
// there is no such entry), then restores the one before it, so an entry can
// be read beside a terminal in use.
bool WithTerminalType(const std::string& type, const std::function<void()>& read);

// The lengths of the cursor and colour forms of one terminfo entry.
struct TerminalEntry {
  static constexpr int kNone = 1 << 20;  // a form the entry lacks

  // Read with curses' own reading and expansion; the terminal curses is set
  // up for, if any, stays its current one.
  static TerminalEntry Read(const std::string& type, int rows, int columns);
  static TerminalEntry ReadCurrent(int rows, int columns);

  int rows = 25, columns = 80;
  std::vector<int> address;                             // rows * columns
  std::vector<int> column, row, right, left, up, down;  // by column, row or count
  int home = kNone, carriage_return = kNone, newline = kNone;
  int right_one = kNone, left_one = kNone, up_one = kNone, down_one = kNone;
  int reverse_index = kNone, tab = kNone, back_tab = kNone, next_line = kNone;
  bool down_one_is_newline = false;
  int tab_width = 0;
  bool auto_right_margin = false, eat_newline_glitch = false, back_colour_erase = false;
  int clear = kNone;
  int colours = 0;
  // Colour changes: the SGR parameters of each form, or its whole bytes
  // where it is not "ESC [ ... m".
  struct Form {
    std::string parameters;
    int whole = kNone;  // set where the form is not an SGR sequence
  };
  std::array<Form, 16> foreground;
  std::array<Form, 8> background;
  Form reset, bold, blink, bold_off, blink_off;
};

class LeastBytes {
 public:
  static constexpr int kColumns = 80;

  explicit LeastBytes(TerminalEntry entry);

  // The count of the bytes that take the terminal from `before` to `after`.
  std::size_t Change(const platform::Screen& before, const platform::Screen& after);
  // The bytes for `after` on a terminal whose contents are unknown. Where
  // a clear takes the background: black, a clear, then the cells that
  // differ from a blank screen. Elsewhere a clear would leave the
  // terminal's own background, so every cell is written.
  std::size_t Full(const platform::Screen& after);

 private:
  struct Cell {
    std::uint32_t glyph = U' ';
    int bytes = 1;
    hosts::TerminalColour colour;  // of a blank, only the background counts
    bool blank() const { return glyph == U' '; }
  };
  using Row = std::array<Cell, kColumns>;
  struct Pen {
    bool known = false;
    std::optional<int> foreground, background;
    bool bold = false, blink = false;
  };
  struct Cursor {
    bool known = false;
    int row = 0, col = 0;
    bool wrap_pending = false;  // past the last column of `row`
  };

  Row RowOf(const platform::Screen& screen, int row) const;
  static bool Differ(const Cell& a, const Cell& b);
  std::size_t Runs(const platform::Screen& before, const platform::Screen& after, bool every_cell);
  int MoveCost(int row, int col) const;
  int StepsCost(int from, int to) const;
  int TabsCost(int from, int to) const;
  int ColourCost(Pen& pen, const Cell& cell) const;
  void Wrote(int row, int col);

  TerminalEntry e_;
  Cursor cursor_;
  Pen pen_;
};

}  // namespace korvand::bench
