/*
 * Puts the slave side of a new pseudo-terminal in place of standard input and output and hands out
 * what is written there, cut at a marker. It must be constructed before the renderer starts, since
 * it sets the environment and descriptors the renderer finds; Take follows each picture, and the
 * destructor puts the old descriptors back.
 */
#include "bench/pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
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

void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("pseudo-terminal: ") + what);
}

}  // namespace

PseudoTerminal::PseudoTerminal(int rows, int columns, const char* terminal_type) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  Check(master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0, "no master");
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  Check(slave_ >= 0, "no slave");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  Check(ioctl(master_, TIOCSWINSZ, &size) == 0, "no size");

  setenv("TERM", terminal_type, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  // curses would prefer these to the size set above.
  unsetenv("LINES");
  unsetenv("COLUMNS");

  // Whatever the benchmark library has printed goes out before the swap.
  std::cout.flush();
  std::fflush(stdout);
  saved_input_ = dup(STDIN_FILENO);
  saved_output_ = dup(STDOUT_FILENO);
  dup2(slave_, STDIN_FILENO);
  dup2(slave_, STDOUT_FILENO);
}

PseudoTerminal::~PseudoTerminal() {
  // Flushed while the slave is still standard output, so buffered bytes do not reach the restored
  // one.
  std::fflush(stdout);
  dup2(saved_input_, STDIN_FILENO);
  dup2(saved_output_, STDOUT_FILENO);
  close(saved_input_);
  close(saved_output_);
  close(slave_);
  close(master_);
}

std::string PseudoTerminal::Take() {
  // stdio's buffer goes first: the marker is written straight to the descriptor and would overtake
  // it.
  std::fflush(stdout);
  Check(write(STDOUT_FILENO, kMarker, kMarkerLength) == static_cast<ssize_t>(kMarkerLength),
        "marker not written");
  for (;;) {
    // A marker split between two reads is found once its rest is appended.
    const std::size_t at = pending_.find(kMarker);
    if (at != std::string::npos) {
      std::string taken = pending_.substr(0, at);
      pending_.erase(0, at + kMarkerLength);
      return taken;
    }
    char bytes[4096];
    const ssize_t count = read(master_, bytes, sizeof bytes);
    Check(count > 0, "read failed");
    pending_.append(bytes, static_cast<std::size_t>(count));
  }
}

}  // namespace korvand::bench
