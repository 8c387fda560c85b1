// The one way the program ends: thrown by ProgramExit, by a platform error
// and by a host that must stop (a signal, a terminal that went away), and
// caught only by the program's entry, which restores the terminal.
#pragma once

#include <string>

namespace korvand::platform {

struct ProgramEnd {
  int status = 0;
  std::string report;  // the fatal report for status 255, else empty
};

}  // namespace korvand::platform
