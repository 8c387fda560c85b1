// A pseudo-terminal standing in for the player's: while it is attached,
// standard input and output are its slave side, so the renderer draws on
// it as on any terminal, and every byte that reaches the master side is
// counted. A marker written after each picture tells where its bytes end,
// so each picture's share is exact however the kernel hands them over.
#pragma once

#include <string>

#include "tests/support/standard_streams_on_pty.h"

namespace korvand::bench {

class PseudoTerminal {
 public:
  // `terminal_type` becomes TERM, the locale UTF-8.
  PseudoTerminal(int rows, int columns, const char* terminal_type);

  // What the terminal received since the last call.
  std::string Take();

 private:
  test_support::StandardStreamsOnPty pty_;
  std::string pending_;
};

}  // namespace korvand::bench
