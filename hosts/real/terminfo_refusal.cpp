#include "hosts/real/terminfo_refusal.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace korvand::hosts {

std::string TerminfoRefusal(int output) {
  const char* type = std::getenv("TERM");
  const std::string name = type != nullptr ? type : "";
  TERMINAL* const previous = cur_term;
  int error = 0;
  if (setupterm(nullptr, output, &error) != OK)
    return "cannot drive a terminal of type '" + name + "'";
  const char* address = tigetstr("cup");
  const bool places_cursor =
      address != nullptr && address != reinterpret_cast<const char*>(-1) && *address != '\0';
  TERMINAL* const loaded = set_curterm(previous);
  del_curterm(loaded);
  if (!places_cursor)
    return "a terminal of type '" + name + "' cannot place the cursor";
  return {};
}

}  // namespace korvand::hosts
