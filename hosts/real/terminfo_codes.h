// The codes of the terminal that curses has set up, read from its terminfo
// description into the record the renderer is given.
#pragma once

#include "hosts/terminal/terminal_codes.h"

namespace korvand::hosts {

// The codes of curses' current terminal: valid after newterm or setupterm.
[[nodiscard]] TerminalCodes ReadTerminalCodes();

}  // namespace korvand::hosts
