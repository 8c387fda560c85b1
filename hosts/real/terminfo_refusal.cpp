/*
 * Loads the description of TERM aside, checks that it can place the cursor, and puts curses'
 * current terminal back before giving the verdict.
 */
#include "hosts/real/terminfo_refusal.h"

#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace korvand::hosts {

namespace {

// Reading the description takes a file descriptor: where none is left,
// that is what to say, not that the terminal's type is unknown.
std::string NoDescriptorLeft(int output) {
  // A duplicate needs a free descriptor too, so EMFILE or ENFILE here shows the shortage.
  const int probe = fcntl(output, F_DUPFD_CLOEXEC, 0);
  if (probe >= 0) {
    close(probe);
    return {};
  }
  if (errno != EMFILE && errno != ENFILE)
    return {};
  return std::string("no file descriptor left to read the terminal's description (") +
         std::strerror(errno) + ")";
}

}  // namespace

std::string TerminfoRefusal(int output) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0')
    return "TERM is not set, so the terminal's type is not known";
  const std::string name = type;
  TERMINAL* const previous = cur_term;
  int error = 0;
  // With `error` passed, setupterm returns on failure; with null it would print a message and exit
  // the program.
  if (setupterm(nullptr, output, &error) != OK) {
    if (std::string why = NoDescriptorLeft(output); !why.empty())
      return why;
    return "cannot drive a terminal of type '" + name + "'";
  }
  const char* address = tigetstr("cup");
  const bool places_cursor =
      address != nullptr && address != reinterpret_cast<const char*>(-1) && *address != '\0';
  // `address` points into the loaded description, so it is judged before this; `previous` goes
  // back before the delete, or cur_term would dangle.
  TERMINAL* const loaded = set_curterm(previous);
  del_curterm(loaded);
  if (!places_cursor)
    return "a terminal of type '" + name + "' cannot place the cursor";
  return {};
}

}  // namespace korvand::hosts
