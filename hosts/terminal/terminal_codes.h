// The escape strings of one terminal, as its terminfo description gives
// them (parameters unexpanded, "%i%p1%d" and the like), and the facts about
// it that the renderer weighs. A capability the terminal lacks is empty.
#pragma once

#include <string>

namespace korvand::hosts {

struct TerminalCodes {
  // Cursor moves.
  std::string cursor_address;     // cup: row, column (0-based)
  std::string column_address;     // hpa
  std::string row_address;        // vpa
  std::string cursor_home;        // home
  std::string carriage_return;    // cr
  std::string cursor_right;       // cuf1
  std::string cursor_left;        // cub1
  std::string cursor_up;          // cuu1
  std::string parm_right_cursor;  // cuf
  std::string parm_left_cursor;   // cub
  std::string parm_up_cursor;     // cuu
  std::string parm_down_cursor;   // cud
  std::string cursor_down;        // cud1: often a newline, after which a driver may add a return
  std::string scroll_reverse;     // ri: up a row (away from the top row, as cuu1)
  std::string tab;                // ht: to the next tab stop
  std::string back_tab;           // cbt: to the one before
  // Clearing.
  std::string clear_screen;  // clear, which leaves the cursor at home
  // Attributes and colours.
  std::string exit_attribute_mode;  // sgr0
  std::string enter_bold_mode;      // bold
  std::string enter_blink_mode;     // blink
  std::string exit_underline_mode;  // rmul: tells whether the terminal ends attributes singly
  std::string set_a_foreground;     // setaf: an ANSI colour number
  std::string set_a_background;     // setab
  std::string orig_pair;            // op
  // The cursor's look and the terminal's modes.
  std::string cursor_invisible;      // civis
  std::string cursor_normal;         // cnorm
  std::string enter_ca_mode;         // smcup: the second screen
  std::string exit_ca_mode;          // rmcup: back to the first
  std::string change_scroll_region;  // csr

  int colours = 0;                  // colors; below 8 (or no setaf/setab), none are used
  int tab_width = 0;                // it: the tab stops, every so many columns; 0: not known
  bool back_colour_erase = false;   // bce: a clear takes the current background
  bool auto_right_margin = false;   // am: writing the last column wraps
  bool eat_newline_glitch = false;  // xenl: ... only when the next glyph comes

  [[nodiscard]] bool HasColours() const {
    return colours >= 8 && !set_a_foreground.empty() && !set_a_background.empty();
  }
};

}  // namespace korvand::hosts
