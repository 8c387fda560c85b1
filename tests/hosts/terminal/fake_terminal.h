// A terminal in memory that takes the sequences the renderer sends (the
// ECMA-48 subset of the terminal types it is tested with) and keeps the
// cells they leave. It is strict where real terminals differ: a relative
// move, a backspace, a tab or a newline while a wrap is pending, a scroll, or a
// sequence it does not know, is noted as a fault rather than guessed at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_codes.h"

namespace korvand::hosts {

struct FakeCell {
  char32_t glyph = U'?';  // what a screen not yet drawn holds
  int foreground = -1;    // -1: the terminal's own
  int background = -1;
  bool bold = false;
  bool blink = false;
};

class FakeTerminal {
 public:
  FakeTerminal(int rows, int columns, bool back_colour_erase, bool eat_newline_glitch);

  void Feed(std::string_view bytes);
  // A new size, as a window's: what it shows is not known, its pen stays.
  void Resize(int rows, int columns);

  const FakeCell& At(int row, int col) const { return cells_[row * columns_ + col]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  // What went wrong, one line each; empty while all was plain.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void Control(char final, const std::string& parameters);
  void Attributes(const std::string& parameters);
  void Print(char32_t glyph);
  void Erase(int from, int to);  // cells by index, in the current background
  void Fault(const std::string& what);
  void RelativeMove(int rows, int cols, const char* what);
  void Tab(int direction);

  static constexpr int kTabWidth = 8;

  int rows_, columns_;
  bool back_colour_erase_, eat_newline_glitch_;
  std::vector<FakeCell> cells_;
  int row_ = 0, col_ = 0;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  FakeCell pen_{U' ', -1, -1, false, false};
  std::vector<std::string> faults_;
};

// The description of a terminal like xterm-256color or tmux-256color, in
// terminfo's own notation, for the renderer's parts to be fed in tests.
TerminalCodes SixteenColourCodes();
// The same, but its attributes end only with the full reset, as a VT100's.
TerminalCodes ResetOnlyCodes();
// A terminal like xterm: eight colours (bright as bold) and a clear that
// takes the background.
TerminalCodes EightColourCodes();

}  // namespace korvand::hosts
