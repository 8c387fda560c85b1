/*
 * Prices picture changes in bytes without sending any. Terminfo strings are first reduced to
 * lengths or, for colours, to SGR parameters. A model of the terminal's cursor and pen then walks
 * the changed cells row by row, adding up moves, colour changes and glyph bytes. The cost
 * functions leave the modelled cursor alone, so alternatives can be weighed before one is taken;
 * Wrote and the pen handed to ColourCost carry the state on. That state lasts between pictures, so
 * they must be given in the order the terminal would show them.
 */
#include "bench/least_bytes.h"

#include <curses.h>
#include <term.h>
// The entry's names as macros would stand for the current terminal's.
#undef columns
#undef lines
#undef tab
#undef back_tab
#undef carriage_return
#undef newline
#undef auto_right_margin
#undef eat_newline_glitch

#include <algorithm>
#include <cstring>

#include "hosts/terminal/cell_doubling.h"
#include "hosts/terminal/glyphs.h"
#include "hosts/terminal/utf8.h"

namespace korvand::bench {

namespace {

// Far above any real cost, so a missing form loses every std::min, yet small enough that a few of
// them added together still fit an int.
constexpr int kNone = TerminalEntry::kNone;

std::optional<std::string> Capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a string the entry lacks and -1 for a name that is no string
  // capability; both count as missing. The copy made below does not depend on curses' own storage.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1))
    return std::nullopt;
  return std::string(value);
}

int Length(const std::optional<std::string>& code) {
  return code ? static_cast<int>(code->size()) : kNone;
}

// Only the length is kept, since the expansion lies in a buffer that the next tiparm call reuses.
int Expanded(const std::optional<std::string>& code, int a) {
  return code ? static_cast<int>(std::strlen(tiparm(code->c_str(), a))) : kNone;
}

// The parameters of "ESC [ parameters m", or the whole length.
TerminalEntry::Form FormOf(const std::optional<std::string>& code) {
  TerminalEntry::Form form;
  if (!code)
    return form;
  const std::string& s = *code;
  // True only if nothing but digits and semicolons stands between "ESC [" and the final m. "ESC [
  // 3 1 m" yields "31"; "ESC ( B ESC [ m" fails the test and is kept as a whole of 6 bytes.
  const bool sgr = s.size() >= 3 && s.compare(0, 2, "\x1b[") == 0 && s.back() == 'm' &&
                   s.find_first_not_of("0123456789;", 2) == s.size() - 1;
  if (sgr) {
    form.parameters = s.substr(2, s.size() - 3);
    // "ESC [ m" means the same as parameter 0. Written out, it also stays distinct from a missing
    // form, which ColourCost recognises by its empty parameters.
    if (form.parameters.empty())
      form.parameters = "0";
  } else {
    form.whole = static_cast<int>(s.size());
  }
  return form;
}

// The unnamed bool only selects this overload, which returns a Form that can be joined with others
// instead of a bare length.
TerminalEntry::Form Expanded(const std::optional<std::string>& code, int a, bool) {
  if (!code)
    return {};
  return FormOf(std::string(tiparm(code->c_str(), a)));
}

// A missing form stays at exactly kNone instead of growing with the count.
int Repeated(int one, int times) {
  return one >= kNone ? kNone : one * times;
}

}  // namespace

bool WithTerminalType(const std::string& type, const std::function<void()>& read) {
  TERMINAL* theirs = cur_term;
  int error = 0;
  // With an error pointer given, setupterm returns on failure; with a null one it would print a
  // message and exit the program.
  if (setupterm(type.c_str(), 2, &error) != OK) {
    set_curterm(theirs);
    return false;
  }
  read();
  // The earlier terminal is made current before ours is freed, so cur_term does not point at freed
  // memory.
  TERMINAL* ours = set_curterm(theirs);
  del_curterm(ours);
  return true;
}

TerminalEntry TerminalEntry::Read(const std::string& type, int rows, int columns) {
  TerminalEntry e;
  // For a type without an entry the lambda does not run, and the default entry is returned with
  // its tables empty.
  WithTerminalType(type, [&] { e = ReadCurrent(rows, columns); });
  return e;
}

TerminalEntry TerminalEntry::ReadCurrent(int rows, int columns) {
  TerminalEntry e;
  e.rows = rows;
  e.columns = columns;
  const auto cup = Capability("cup");
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c)
      e.address.push_back(cup ? static_cast<int>(std::strlen(tiparm(cup->c_str(), r, c))) : kNone);
  }
  const auto hpa = Capability("hpa"), vpa = Capability("vpa");
  const auto cuf = Capability("cuf"), cub = Capability("cub");
  const auto cuu = Capability("cuu"), cud = Capability("cud");
  // The tables run from 0 up to and including the larger dimension, so a column, a row or a step
  // count can index them directly. Lengths differ with the number: "ESC [ 9 C" takes 4 bytes, "ESC
  // [ 1 0 C" takes 5.
  for (int n = 0; n <= std::max(rows, columns); ++n) {
    e.column.push_back(Expanded(hpa, n));
    e.row.push_back(Expanded(vpa, n));
    e.right.push_back(Expanded(cuf, n));
    e.left.push_back(Expanded(cub, n));
    e.up.push_back(Expanded(cuu, n));
    e.down.push_back(Expanded(cud, n));
  }
  e.home = Length(Capability("home"));
  e.carriage_return = Length(Capability("cr"));
  e.right_one = Length(Capability("cuf1"));
  e.left_one = Length(Capability("cub1"));
  e.up_one = Length(Capability("cuu1"));
  const auto cud1 = Capability("cud1");
  e.down_one = Length(cud1);
  // Kept apart because the terminal driver may turn a newline into return and newline, which loses
  // the column; MoveCost treats such a step separately.
  e.down_one_is_newline = cud1 == "\n";
  e.reverse_index = Length(Capability("ri"));
  e.tab = Length(Capability("ht"));
  e.back_tab = Length(Capability("cbt"));
  e.next_line = Length(Capability("nel"));
  // tigetnum is negative for a missing number, which becomes 0 here; TabsCost takes 0 as having no
  // tab stops.
  e.tab_width = std::max(0, tigetnum("it"));
  e.auto_right_margin = tigetflag("am") > 0;
  e.eat_newline_glitch = tigetflag("xenl") > 0;
  e.back_colour_erase = tigetflag("bce") > 0;
  e.clear = Length(Capability("clear"));
  e.colours = std::max(0, tigetnum("colors"));
  const auto setaf = Capability("setaf"), setab = Capability("setab");
  for (int n = 0; n < 16 && n < e.colours; ++n)
    e.foreground[static_cast<std::size_t>(n)] = Expanded(setaf, n, true);
  for (int n = 0; n < 8; ++n)
    e.background[static_cast<std::size_t>(n)] = Expanded(setab, n, true);
  e.reset = FormOf(Capability("sgr0"));
  e.bold = FormOf(Capability("bold"));
  e.blink = FormOf(Capability("blink"));
  // Terminfo has no separate string for ending bold or blink. An underline that ends with SGR 24
  // is taken as the sign that 22 and 25 work too; otherwise both forms stay missing and ColourCost
  // goes through a reset.
  if (Capability("rmul") == "\x1b[24m") {
    e.bold_off = FormOf(std::string("\x1b[22m"));
    e.blink_off = FormOf(std::string("\x1b[25m"));
  }
  return e;
}

LeastBytes::LeastBytes(TerminalEntry entry) : e_(std::move(entry)) {}

// Screen rows and columns count from 1, the returned cells from 0. At width 40 each cell fills two
// places with the same colours: column 5 goes to cells 8 and 9.
LeastBytes::Row LeastBytes::RowOf(const platform::Screen& screen, int row) const {
  Row cells{};
  const auto cell_of = [&](std::uint8_t code, const platform::Cell& cell) {
    const char32_t glyph = hosts::Cp437ToUnicode(code);
    return Cell{static_cast<std::uint32_t>(glyph), static_cast<int>(hosts::Utf8(glyph).size()),
                hosts::MapColour(cell.fg, cell.bg, e_.colours)};
  };
  for (int col = 1; col <= screen.width; ++col) {
    const platform::Cell cell = screen.at(row, col);
    if (screen.width == 40) {
      cells[2 * (col - 1)] = cell_of(cell.ch, cell);
      cells[2 * (col - 1) + 1] = cell_of(hosts::RightHalfOf(cell.ch), cell);
    } else {
      cells[col - 1] = cell_of(cell.ch, cell);
    }
  }
  return cells;
}

bool LeastBytes::Differ(const Cell& a, const Cell& b) {
  if (a.glyph != b.glyph)
    return true;
  if (a.blank())
    return a.colour.background != b.colour.background;
  return !(a.colour == b.colour);
}

// Updates `pen` to what the terminal would hold afterwards. Callers pass a copy to try a price and
// pen_ itself to commit to it.
int LeastBytes::ColourCost(Pen& pen, const Cell& cell) const {
  const bool colours = e_.colours >= 8;
  const hosts::TerminalColour& want = cell.colour;
  const bool any = cell.blank();
  const auto has = [](const TerminalEntry::Form& f) {
    return f.whole < kNone || !f.parameters.empty();
  };
  // A blank keeps whatever the pen has but its background.
  const bool bold_wanted = any ? pen.bold : want.bold && has(e_.bold);
  // An attribute the entry cannot switch on is not wanted at all, or the pen would never match
  // such a cell.
  const bool blink_wanted = any ? pen.blink : want.blink && has(e_.blink);
  const bool same = pen.known && (!colours || pen.background == want.background) &&
                    (any || ((!colours || pen.foreground == want.foreground) &&
                             pen.bold == bold_wanted && pen.blink == blink_wanted));
  if (same)
    return 0;
  std::vector<const TerminalEntry::Form*> pieces;
  const bool bold_ends = pen.bold && !bold_wanted;
  const bool blink_ends = pen.blink && !blink_wanted;
  // A reset is needed when the pen is unknown or an attribute must end without a form of its own.
  // It clears the colours as well, so they become unset and are sent again below, as is an
  // attribute that should have survived.
  if (!pen.known || (bold_ends && !has(e_.bold_off)) || (blink_ends && !has(e_.blink_off))) {
    pieces.push_back(&e_.reset);
    pen = Pen{true, std::nullopt, std::nullopt, false, false};
  }
  if (pen.bold && !bold_wanted)
    pieces.push_back(&e_.bold_off);
  if (pen.blink && !blink_wanted)
    pieces.push_back(&e_.blink_off);
  if (colours) {
    if (!any && pen.foreground != want.foreground) {
      pieces.push_back(&e_.foreground[static_cast<std::size_t>(want.foreground & 15)]);
      pen.foreground = want.foreground;
    }
    if (pen.background != want.background) {
      pieces.push_back(&e_.background[static_cast<std::size_t>(want.background & 7)]);
      pen.background = want.background;
    }
  }
  if (bold_wanted && !pen.bold)
    pieces.push_back(&e_.bold);
  if (blink_wanted && !pen.blink)
    pieces.push_back(&e_.blink);
  pen.bold = bold_wanted;
  pen.blink = blink_wanted;
  // Neighbouring SGR sequences joined into one.
  int cost = 0;
  // The first parameters of a sequence cost 3 bytes more for "ESC [" and m, later ones 1 for the
  // semicolon. "0", "33" and "44" cost 4 + 3 + 3 = 10, the length of "ESC [ 0 ; 3 3 ; 4 4 m". A
  // form that is not SGR breaks the sequence.
  bool in_sgr = false;
  for (const TerminalEntry::Form* piece : pieces) {
    if (piece->whole < kNone) {
      cost += piece->whole;
      in_sgr = false;
    } else {
      cost += static_cast<int>(piece->parameters.size()) + (in_sgr ? 1 : 3);
      in_sgr = true;
    }
  }
  return cost;
}

// With a 1-byte step left and a 4-byte counted form, two columns back cost 2 by single steps,
// while six cost 4 by the counted form.
int LeastBytes::StepsCost(int from, int to) const {
  if (from == to)
    return 0;
  const int n = to > from ? to - from : from - to;
  if (to > from)
    return std::min(Repeated(e_.right_one, n), e_.right[static_cast<std::size_t>(n)]);
  return std::min(Repeated(e_.left_one, n), e_.left[static_cast<std::size_t>(n)]);
}

int LeastBytes::TabsCost(int from, int to) const {
  if (e_.tab_width <= 0)
    return kNone;
  const int w = e_.tab_width;
  int best = kNone;
  // Tries the stop at or before the target and the one after it, then steps the rest. From 3 to 18
  // with width 8, that is two tabs to 16 and two steps right, or three tabs to 24 and six steps
  // left.
  for (const int stop : {to / w * w, to / w * w + w}) {
    if (stop >= e_.columns)
      continue;
    int tabs = kNone;
    if (stop > from)
      tabs = Repeated(e_.tab, (stop - from / w * w) / w);
    else if (stop < from)
      tabs = Repeated(e_.back_tab, ((from - 1) / w * w - stop) / w + 1);
    // Back tabs count from `from - 1` because one sent on a stop goes to the stop before: from 20
    // to 8 takes two, from 16 to 8 one. If the cursor is already on the stop, tabs stays kNone and
    // plain steps cover the case.
    best = std::min(best, tabs + StepsCost(stop, to));
  }
  return best;
}

int LeastBytes::MoveCost(int row, int col) const {
  int best = e_.address[static_cast<std::size_t>(row * e_.columns + col)];
  // From the top left corner, by home.
  const auto from_zero = [&](int r, int c) {
    // Newlines may serve here whatever the driver does, since a return added at column 0 changes
    // nothing.
    const int down =
        r == 0 ? 0
               : std::min({e_.down[static_cast<std::size_t>(r)],
                           e_.row[static_cast<std::size_t>(r)], Repeated(e_.down_one, r)});
    const int across = c == 0 ? 0 : std::min(StepsCost(0, c), TabsCost(0, c));
    return down + across;
  };
  best = std::min(best, e_.home + from_zero(row, col));
  if (!cursor_.known)
    return best;
  // The vertical parts: those that keep the column, and newlines (after
  // which a driver may add a return).
  const auto vertical = [&](int from, int to, int* keeping, int* newlines) {
    const int d = to - from;
    *keeping = kNone;
    *newlines = kNone;
    if (d == 0) {
      *keeping = 0;
    } else if (d > 0) {
      *keeping =
          std::min(e_.down[static_cast<std::size_t>(d)], e_.row[static_cast<std::size_t>(to)]);
      if (e_.down_one_is_newline)
        *newlines = Repeated(e_.down_one, d);
      else
        *keeping = std::min(*keeping, Repeated(e_.down_one, d));
    } else {
      *keeping =
          std::min({e_.up[static_cast<std::size_t>(-d)], e_.row[static_cast<std::size_t>(to)],
                    Repeated(e_.up_one, -d), Repeated(e_.reverse_index, -d)});
    }
  };
  // The horizontal parts to `col` that set the column whatever it was.
  const int from_start = col == 0 ? 0 : std::min(StepsCost(0, col), TabsCost(0, col));
  const int setting =
      std::min(e_.column[static_cast<std::size_t>(col)], e_.carriage_return + from_start);
  int keeping = kNone, newlines = kNone;
  // With a wrap pending, only the column's own address is paired with a vertical part; steps and
  // tabs relative to the cursor are left out. This must come before the test for being in place,
  // as the pending cursor still carries the last column's number.
  if (cursor_.wrap_pending) {
    vertical(cursor_.row, row, &keeping, &newlines);
    const int column = e_.column[static_cast<std::size_t>(col)];
    best = std::min(best, column + keeping);
    if (col == 0)
      best = std::min(best, column + newlines);
    return best;
  }
  if (cursor_.row == row && cursor_.col == col)
    return 0;
  const int relative = std::min({col == cursor_.col ? 0 : kNone, StepsCost(cursor_.col, col),
                                 TabsCost(cursor_.col, col), setting});
  vertical(cursor_.row, row, &keeping, &newlines);
  best = std::min(best, keeping + relative);
  // After newlines the column may be the old one or 0. Only from column 0 are these the same, so
  // elsewhere the horizontal part must set the column outright.
  best = std::min(best, newlines + (cursor_.col == 0 ? relative : setting));
  // Next line: down and to the start at once.
  if (row > cursor_.row)
    best = std::min(best, Repeated(e_.next_line, row - cursor_.row) + from_start);
  return best;
}

// Advances the cursor past a written cell. After the last column it stays put without automatic
// margins, waits there with a wrap pending under the newline glitch, or goes on to the next row.
// On the bottom row that last case scrolls, so the position becomes unknown.
void LeastBytes::Wrote(int row, int col) {
  if (col + 1 < e_.columns)
    cursor_ = Cursor{true, row, col + 1, false};
  else if (!e_.auto_right_margin)
    cursor_ = Cursor{true, row, col, false};
  else if (e_.eat_newline_glitch)
    cursor_ = Cursor{true, row, col, true};
  else if (row + 1 < e_.rows)
    cursor_ = Cursor{true, row + 1, 0, false};
  else
    cursor_ = Cursor{};
}

std::size_t LeastBytes::Runs(const platform::Screen& before, const platform::Screen& after,
                             bool every_cell) {
  std::size_t total = 0;
  const int rows = std::min(e_.rows, platform::Screen::kRows);
  for (int row = 0; row < rows; ++row) {
    const Row old_cells = RowOf(before, row + 1);
    const Row cells = RowOf(after, row + 1);
    // With `every_cell` the old picture is not consulted.
    const auto changed = [&](int col) { return every_cell || Differ(old_cells[col], cells[col]); };
    int col = 0;
    while (col < kColumns) {
      if (!changed(col)) {
        ++col;
        continue;
      }
      // Reached by a move, or by writing again the cells between.
      Pen pen = pen_;
      // The target's own colour change is part of both prices, because writing the cells between
      // may leave a different pen than moving does.
      const int by_move = MoveCost(row, col) + ColourCost(pen, cells[col]);
      int from = -1;
      if (cursor_.known && !cursor_.wrap_pending && cursor_.row == row && cursor_.col < col)
        from = cursor_.col;
      // The next glyph written would wrap to column 0 of this row by itself, so writing can start
      // there without a move.
      if (cursor_.known && cursor_.wrap_pending && cursor_.row + 1 == row)
        from = 0;
      int by_writing = kNone;
      if (from >= 0) {
        pen = pen_;
        by_writing = 0;
        for (int c = from; c < col; ++c)
          by_writing += ColourCost(pen, cells[c]) + cells[c].bytes;
        by_writing += ColourCost(pen, cells[col]);
      }
      // With the cursor at column 10 and a change at 12, two 1-byte cells in the pen's colours
      // cost 2, less than a 4-byte counted step. On a tie the move is taken.
      if (from >= 0 && by_writing < by_move) {
        for (int c = from; c < col; ++c) {
          total += static_cast<std::size_t>(ColourCost(pen_, cells[c]) + cells[c].bytes);
          Wrote(row, c);
        }
      } else {
        total += static_cast<std::size_t>(MoveCost(row, col));
        cursor_ = Cursor{true, row, col, false};
      }
      for (; col < kColumns && changed(col); ++col) {
        if (row == e_.rows - 1 && col == e_.columns - 1 && e_.auto_right_margin &&
            !e_.eat_newline_glitch)
          continue;  // it would scroll
        total += static_cast<std::size_t>(ColourCost(pen_, cells[col]) + cells[col].bytes);
        Wrote(row, col);
      }
    }
  }
  return total;
}

// Starts from the cursor and pen the previous call left, so `before` should be the picture last
// priced.
std::size_t LeastBytes::Change(const platform::Screen& before, const platform::Screen& after) {
  return Runs(before, after, false);
}

std::size_t LeastBytes::Full(const platform::Screen& after) {
  platform::Screen blank{};
  blank.width = after.width;
  // The blank screen takes the width of `after`, so both are laid out over the 80 columns alike.
  blank.Fill(platform::Cell{32, 7, 0});
  // What the terminal draws with stays as it was left: unknown only before the first picture.
  cursor_ = Cursor{};
  if (e_.back_colour_erase && e_.clear < kNone) {
    // Black, then a clear, which takes that background.
    const Cell black{U' ', 1, hosts::MapColour(7, 0, e_.colours)};
    // For a blank cell ColourCost sets the background and leaves a known pen's foreground and
    // attributes as they are; an unknown pen is reset first.
    const std::size_t clear = static_cast<std::size_t>(ColourCost(pen_, black) + e_.clear);
    // The clear also brings the cursor home, so the first run is reached from the top left corner.
    cursor_ = Cursor{true, 0, 0, false};
    return clear + Runs(blank, after, false);
  }
  return Runs(blank, after, true);
}

}  // namespace korvand::bench
