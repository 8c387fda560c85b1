/*
 * Plays the terminal's side of a conversation: bytes go in through Feed, and what they leave is a
 * grid of cells, a cursor and a list of faults. Feed sorts the bytes into glyphs for Print, plain
 * cursor moves, and sequences for Control, which moves, erases or hands attribute lists to
 * Attributes. These share the cursor, the pen that Print stamps into cells, and the pending wrap,
 * which stands between filling the last column and the next glyph. The functions at the end build
 * capability tables, the last two by changing a copy of the first.
 */
#include "tests/hosts/terminal/fake_terminal.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace korvand::hosts {

namespace {

// Splits at semicolons, with a missing number read as 0. The result has at least one entry, so
// callers may read the first without a check: an empty string gives {0}.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> numbers;
  std::stringstream in(parameters);
  for (std::string part; std::getline(in, part, ';');)
    numbers.push_back(part.empty() ? 0 : std::stoi(part));
  // getline yields no part after a closing separator, so the last, missing number is added here:
  // "5;" gives {5, 0}.
  if (numbers.empty() || (!parameters.empty() && parameters.back() == ';'))
    numbers.push_back(0);
  return numbers;
}

// The first parameter, or `otherwise` where it is left out or 0.
int First(const std::string& parameters, int otherwise) {
  const int n = Numbers(parameters)[0];
  return n == 0 ? otherwise : n;
}

}  // namespace

FakeTerminal::FakeTerminal(int rows, int columns, bool back_colour_erase, bool eat_newline_glitch)
    : rows_(rows),
      columns_(columns),
      back_colour_erase_(back_colour_erase),
      eat_newline_glitch_(eat_newline_glitch),
      cells_(static_cast<std::size_t>(rows * columns)) {}

// Old cells are thrown away rather than moved to their new places. The cursor is held inside the
// new size, so row 23 becomes 19 when 20 rows are left, because Print uses it as an index into the
// new cells.
void FakeTerminal::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  cells_.assign(static_cast<std::size_t>(rows * columns), FakeCell{});
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, columns - 1);
  wrap_pending_ = false;
}

// Only takes a note, with the cursor as it stands at the call; the caller decides whether the move
// or glyph still happens.
void FakeTerminal::Fault(const std::string& what) {
  faults_.push_back(what + " at " + std::to_string(row_) + "," + std::to_string(col_));
}

// The position is local and no partial input is kept between calls, so an escape sequence or a
// multibyte character must lie whole within one call.
void FakeTerminal::Feed(std::string_view bytes) {
  std::size_t i = 0;
  // The cast keeps bytes from 0x80 up positive, so -1 can mean the end of the input and the range
  // tests below work.
  const auto next = [&]() -> int {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : -1;
  };
  while (i < bytes.size()) {
    const int c = next();
    if (c == 0x1b) {
      const int kind = next();
      if (kind == '[') {
        std::string parameters;
        int final = next();
        // Parameter bytes run from 0x30 to 0x3f, which takes in digits, the semicolon and the
        // question mark. The first byte beyond them is the final one: ESC [ ? 2 5 h gives "?25"
        // and 'h'.
        while (final >= 0x30 && final <= 0x3f) {
          parameters += static_cast<char>(final);
          final = next();
        }
        Control(static_cast<char>(final), parameters);
      } else if (kind == 'M') {
        RelativeMove(-1, 0, "reverse index");
      } else if (kind == '(' || kind == ')') {
        next();  // a character set: the renderer draws no line-drawing set
      } else if (kind == '>' || kind == '=') {
        // the keypad's mode
      } else {
        Fault("ESC " + std::to_string(kind));
      }
    } else if (c == '\r') {
      if (wrap_pending_)
        Fault("carriage return while a wrap is pending");
      col_ = 0;
      wrap_pending_ = false;
    } else if (c == '\n') {
      RelativeMove(1, 0, "newline");
    } else if (c == '\b') {
      RelativeMove(0, -1, "backspace");
    } else if (c == '\t') {
      Tab(+1);
    } else if (c == 0x0e || c == 0x0f) {
      // shift out and in: the character set again
    } else if (c < 0x20 || c == 0x7f) {
      Fault("control byte " + std::to_string(c));
    } else if (c < 0x80) {
      Print(static_cast<char32_t>(c));
    } else {
      // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
      // bits. For e2 96 91, more is 2 and the mask 0x0f, so the glyph grows from 0x2 through 0x96
      // to 0x2591.
      int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
      char32_t glyph = static_cast<char32_t>(c & (0x3f >> more));
      for (; more > 0; --more)
        glyph = (glyph << 6) | static_cast<char32_t>(next() & 0x3f);
      Print(glyph);
    }
  }
}

void FakeTerminal::RelativeMove(int rows, int cols, const char* what) {
  if (wrap_pending_)
    Fault(std::string(what) + " while a wrap is pending");
  const int row = row_ + rows, col = col_ + cols;
  // The target is tested before either coordinate is written, so a move off the screen leaves the
  // cursor where it was. A newline on the last row ends here too, as nothing scrolls.
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) {
    Fault(std::string(what) + " off the screen");
    return;
  }
  row_ = row;
  col_ = col;
}

// Tab stops every 8 columns; forward, the last column stops the cursor.
void FakeTerminal::Tab(int direction) {
  // Unlike RelativeMove, this leaves the cursor alone after the fault.
  if (wrap_pending_) {
    Fault(direction > 0 ? "tab while a wrap is pending" : "back tab while a wrap is pending");
    return;
  }
  // Forward from column 8 gives (8 / 8 + 1) * 8 = 16; from 17 on a screen 20 wide, 24 is cut to
  // 19. Backward, the 1 is taken off first so that a cursor on a stop goes to the one before: 8
  // gives 0, and 9 gives 8.
  if (direction > 0)
    col_ = std::min((col_ / kTabWidth + 1) * kTabWidth, columns_ - 1);
  else
    col_ = col_ == 0 ? 0 : (col_ - 1) / kTabWidth * kTabWidth;
}

void FakeTerminal::Control(char final, const std::string& parameters) {
  // Private modes are dealt with first, since the plain 'h' and 'l' below are ignored and would
  // swallow the cursor's visibility.
  if (!parameters.empty() && parameters[0] == '?') {
    if (final == 'h' || final == 'l') {
      if (parameters == "?25")
        cursor_visible_ = final == 'h';
      return;  // the second screen, the cursor's blinking
    }
    Fault(std::string("private ") + parameters + final);
    return;
  }
  switch (final) {
    // Addresses count from 1 and a missing or zero number means 1, so "5;10" is row 4, column 9,
    // and no parameters at all mean the top left corner. An absolute address settles a pending
    // wrap without a fault, which relative moves do not.
    case 'H': {
      const std::vector<int> numbers = Numbers(parameters);
      row_ = (numbers[0] == 0 ? 1 : numbers[0]) - 1;
      col_ = (numbers.size() < 2 || numbers[1] == 0 ? 1 : numbers[1]) - 1;
      wrap_pending_ = false;
      if (row_ >= rows_ || col_ >= columns_)
        Fault("address off the screen");
      return;
    }
    case 'A':
      RelativeMove(-First(parameters, 1), 0, "up");
      return;
    case 'B':
      RelativeMove(First(parameters, 1), 0, "down");
      return;
    case 'C':
      RelativeMove(0, First(parameters, 1), "right");
      return;
    case 'D':
      RelativeMove(0, -First(parameters, 1), "left");
      return;
    case 'G':
      col_ = First(parameters, 1) - 1;
      wrap_pending_ = false;
      return;
    case 'd':
      row_ = First(parameters, 1) - 1;
      wrap_pending_ = false;
      return;
    case 'Z':
      for (int tabs = First(parameters, 1); tabs > 0; --tabs)
        Tab(-1);
      return;
    // Erasing leaves the cursor in place and includes its own cell. With 3 rows of 10 and the
    // cursor at 1,4, the range is cells 14 to 29; for the line erase below it stops at 19.
    case 'J':
      if (parameters.empty() || parameters == "0")
        Erase(row_ * columns_ + col_, rows_ * columns_);
      else if (parameters == "2")
        Erase(0, rows_ * columns_);
      else
        Fault("erase " + parameters);
      return;
    case 'K':
      Erase(row_ * columns_ + col_, (row_ + 1) * columns_);
      return;
    case 'm':
      Attributes(parameters);
      return;
    // Only a region covering the whole screen is accepted, such as "1;24" on 24 rows. Setting it
    // also sends the cursor home, so a caller must address the cursor again afterwards.
    case 'r':
      if (Numbers(parameters) != std::vector<int>{1, rows_})
        Fault("scroll region " + parameters);
      row_ = col_ = 0;
      wrap_pending_ = false;
      return;
    case 'h':
    case 'l':
      return;  // tmux's "34h" in its normal cursor, xterm's "4l"
    case 't':
      return;  // xterm's window title stack, around the second screen
    default:
      Fault(std::string("sequence ") + parameters + final);
  }
}

// Works from left to right on the pen alone; cells already printed keep their look. Empty
// parameters arrive as a single 0, which makes the bare sequence a full reset.
void FakeTerminal::Attributes(const std::string& parameters) {
  const std::vector<int> numbers = Numbers(parameters);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      pen_ = FakeCell{U' ', -1, -1, false, false};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 22) {
      pen_.bold = false;
    } else if (n == 25) {
      pen_.blink = false;
    } else if (n >= 30 && n <= 37) {
      pen_.foreground = n - 30;
    } else if (n == 39) {
      pen_.foreground = -1;
    } else if (n >= 40 && n <= 47) {
      pen_.background = n - 40;
    } else if (n == 49) {
      pen_.background = -1;
    } else if (n >= 90 && n <= 97) {
      // Bright colours land on 8 to 15, so 91 and "38;5;9" both store 9 and compare equal.
      pen_.foreground = n - 90 + 8;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      (n == 38 ? pen_.foreground : pen_.background) = numbers[i + 2];
      // Skips the two numbers just used. Without this, the 5 in "38;5;12" would be read next and
      // turn on blinking.
      i += 2;
    } else {
      Fault("attribute " + std::to_string(n));
    }
  }
}

void FakeTerminal::Print(char32_t glyph) {
  // The wrap put off at the last column happens only now that another glyph needs room. On the
  // bottom row it would scroll, so that glyph is dropped.
  if (wrap_pending_) {
    wrap_pending_ = false;
    if (row_ == rows_ - 1) {
      Fault("scrolled");
      return;
    }
    ++row_;
    col_ = 0;
  }
  FakeCell& cell = cells_[static_cast<std::size_t>(row_ * columns_ + col_)];
  cell = pen_;
  cell.glyph = glyph;
  // With the glitch, the cursor stays on the last column and the bottom right cell can be filled
  // without a scroll. Without it, the wrap is immediate, and filling that cell is a fault although
  // the glyph is stored.
  if (col_ + 1 < columns_) {
    ++col_;
  } else if (eat_newline_glitch_) {
    wrap_pending_ = true;
  } else if (row_ == rows_ - 1) {
    Fault("scrolled");
  } else {
    ++row_;
    col_ = 0;
  }
}

// Covers from up to but not including to. Bold and blink are cleared even when the pen's colours
// are kept.
void FakeTerminal::Erase(int from, int to) {
  FakeCell blank{U' ', -1, -1, false, false};
  if (back_colour_erase_) {
    blank.foreground = pen_.foreground;
    blank.background = pen_.background;
  }
  for (int i = from; i < to; ++i)
    cells_[static_cast<std::size_t>(i)] = blank;
}

TerminalCodes SixteenColourCodes() {
  TerminalCodes codes;
  // In terminfo notation %i adds 1 to the first two parameters, so row 4, column 9 counted from 0
  // is sent as "5;10".
  codes.cursor_address = "\x1b[%i%p1%d;%p2%dH";
  codes.column_address = "\x1b[%i%p1%dG";
  codes.row_address = "\x1b[%i%p1%dd";
  codes.cursor_home = "\x1b[H";
  codes.carriage_return = "\r";
  codes.cursor_right = "\x1b[C";
  codes.cursor_left = "\b";
  codes.cursor_up = "\x1bM";
  codes.parm_right_cursor = "\x1b[%p1%dC";
  codes.parm_left_cursor = "\x1b[%p1%dD";
  codes.parm_up_cursor = "\x1b[%p1%dA";
  codes.parm_down_cursor = "\x1b[%p1%dB";
  codes.cursor_down = "\n";
  codes.scroll_reverse = "\x1bM";
  codes.tab = "\t";
  codes.back_tab = "\x1b[Z";
  codes.tab_width = 8;
  codes.clear_screen = "\x1b[H\x1b[J";
  codes.exit_attribute_mode = "\x1b[m\x0f";
  codes.enter_bold_mode = "\x1b[1m";
  codes.enter_blink_mode = "\x1b[5m";
  codes.exit_underline_mode = "\x1b[24m";
  // Three ranges: below 8 gives 3n, below 16 gives 9 and n - 8, the rest the indexed form. So 1
  // becomes "31", 9 becomes "91" and 200 becomes "38;5;200".
  codes.set_a_foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  codes.set_a_background = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  codes.orig_pair = "\x1b[39;49m";
  codes.cursor_invisible = "\x1b[?25l";
  codes.cursor_normal = "\x1b[34h\x1b[?25h";
  codes.enter_ca_mode = "\x1b[?1049h";
  codes.exit_ca_mode = "\x1b[?1049l";
  codes.change_scroll_region = "\x1b[%i%p1%d;%p2%dr";
  codes.colours = 256;
  // FakeTerminal does not read this table: the flags given to its constructor have to agree with
  // this one and eat_newline_glitch.
  codes.back_colour_erase = false;
  codes.auto_right_margin = true;
  codes.eat_newline_glitch = true;
  return codes;
}

TerminalCodes ResetOnlyCodes() {
  TerminalCodes codes = SixteenColourCodes();
  // Ending underline this way also resets the pen's colours and bold, so they must be sent again
  // after it.
  codes.exit_underline_mode = "\x1b[m";
  return codes;
}

TerminalCodes EightColourCodes() {
  TerminalCodes codes = SixteenColourCodes();
  codes.clear_screen = "\x1b[H\x1b[2J";
  codes.exit_attribute_mode = "\x1b(B\x1b[m";
  // Fits colours 0 to 7 only: 8 would come out as "38", which Attributes reports as a fault when
  // no index follows.
  codes.set_a_foreground = "\x1b[3%p1%dm";
  codes.set_a_background = "\x1b[4%p1%dm";
  codes.cursor_up = "\x1b[A";
  codes.cursor_normal = "\x1b[?12l\x1b[?25h";
  codes.enter_ca_mode = "\x1b[?1049h\x1b[22;0;0t";
  codes.exit_ca_mode = "\x1b[?1049l\x1b[23;0;0t";
  codes.colours = 8;
  codes.back_colour_erase = true;
  return codes;
}

}  // namespace korvand::hosts
