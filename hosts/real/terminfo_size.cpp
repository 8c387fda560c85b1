/*
 * Loads the description aside, reads its size, then puts the previous terminal back.
 */
#include "hosts/real/terminfo_size.h"

#include <curses.h>
#include <term.h>

namespace korvand::hosts {

bool TerminfoNamesASize(int output) {
  TERMINAL* const previous = cur_term;
  int error = 0;
  if (setupterm(nullptr, output, &error) != OK)
    return false;
  // Both must be named: an absent number is -1 and fails.
  const bool named = tigetnum("lines") > 0 && tigetnum("cols") > 0;
  TERMINAL* const loaded = set_curterm(previous);
  del_curterm(loaded);
  return named;
}

}  // namespace korvand::hosts
