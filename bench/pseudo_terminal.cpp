#include "bench/pseudo_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace korvand::bench {

namespace {

// An application program command: no terminal shows it, no renderer sends it.
constexpr char kMarker[] = "\x1b_korvand-bench\x1b\\";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;
// Far longer than any picture takes to arrive.
constexpr int kLongestWaitMs = 10'000;

void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("pseudo-terminal: ") + what);
}

// The environment the renderer reads, and whatever the benchmark library
// has printed sent out, before standard output is swapped.
const char* Prepared(const char* terminal_type) {
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  std::cout.flush();
  return terminal_type;
}

}  // namespace

PseudoTerminal::PseudoTerminal(int rows, int columns, const char* terminal_type)
    : pty_(rows, columns, Prepared(terminal_type)) {}

std::string PseudoTerminal::Take() {
  std::fflush(stdout);
  Check(write(STDOUT_FILENO, kMarker, kMarkerLength) == static_cast<ssize_t>(kMarkerLength),
        "marker not written");
  for (;;) {
    pending_ += pty_.Written();
    const std::size_t at = pending_.find(kMarker);
    if (at != std::string::npos) {
      std::string taken = pending_.substr(0, at);
      pending_.erase(0, at + kMarkerLength);
      return taken;
    }
    Check(pty_.AwaitWritten(kLongestWaitMs), "the picture's bytes never came");
  }
}

}  // namespace korvand::bench
