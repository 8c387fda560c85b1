/*
 * Asks curses' current terminal for each capability by its short terminfo name. What the
 * description lacks becomes an empty string, false or 0, so curses' own error values go no
 * further. Strings stay unexpanded: the rows of csr, for one, are filled in later by
 * ExpandCapability.
 */
#include "hosts/real/terminfo_codes.h"

#include <curses.h>

#include <algorithm>

namespace korvand::hosts {

namespace {

std::string String(const char* name) {
  const char* value = tigetstr(name);
  // Null means absent or cancelled, -1 a name that is no string capability; copying from the
  // latter would read a bad address.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1))
    return {};
  return value;
}

bool Flag(const char* name) {
  // -1, for a name that is no boolean, must count as false.
  return tigetflag(name) > 0;
}

}  // namespace

TerminalCodes ReadTerminalCodes() {
  TerminalCodes codes;
  codes.cursor_address = String("cup");
  codes.column_address = String("hpa");
  codes.row_address = String("vpa");
  codes.cursor_home = String("home");
  codes.carriage_return = String("cr");
  codes.cursor_right = String("cuf1");
  codes.cursor_left = String("cub1");
  codes.cursor_up = String("cuu1");
  codes.parm_right_cursor = String("cuf");
  codes.parm_left_cursor = String("cub");
  codes.parm_up_cursor = String("cuu");
  codes.parm_down_cursor = String("cud");
  codes.cursor_down = String("cud1");
  codes.scroll_reverse = String("ri");
  codes.tab = String("ht");
  codes.back_tab = String("cbt");
  // An absent number comes back as -1 and becomes 0.
  codes.tab_width = std::max(0, tigetnum("it"));
  codes.clear_screen = String("clear");
  codes.exit_attribute_mode = String("sgr0");
  codes.enter_bold_mode = String("bold");
  codes.enter_blink_mode = String("blink");
  codes.exit_underline_mode = String("rmul");
  codes.set_a_foreground = String("setaf");
  codes.set_a_background = String("setab");
  codes.orig_pair = String("op");
  codes.cursor_invisible = String("civis");
  codes.cursor_normal = String("cnorm");
  codes.enter_ca_mode = String("smcup");
  codes.exit_ca_mode = String("rmcup");
  codes.change_scroll_region = String("csr");
  codes.colours = std::max(0, tigetnum("colors"));
  codes.back_colour_erase = Flag("bce");
  codes.auto_right_margin = Flag("am");
  codes.eat_newline_glitch = Flag("xenl");
  return codes;
}

}  // namespace korvand::hosts
