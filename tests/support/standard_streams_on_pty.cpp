/*
 * Puts the process's own standard input and output on a pseudo-terminal for the object's lifetime,
 * with TERM set to the given type, and restores both at the end. What the process prints enters at
 * the slave and is read back from the master. HangUp can close the master early; master_ is then
 * -1 and reads yield nothing.
 */
#include "tests/support/standard_streams_on_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace korvand::test_support {

namespace {

void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("pseudo-terminal: ") + what);
}

}  // namespace

StandardStreamsOnPty::StandardStreamsOnPty(int rows, int columns, const char* terminal_type) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  Check(master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0, "no master");
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  Check(slave_ >= 0, "no slave");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  Check(ioctl(master_, TIOCSWINSZ, &size) == 0, "no size");
  // Lets Written return once the terminal is drained: read then gives -1 instead of waiting for
  // more.
  fcntl(master_, F_SETFL, O_NONBLOCK);

  if (const char* type = std::getenv("TERM"); type != nullptr) {
    had_type_ = true;
    saved_type_ = type;
  }
  setenv("TERM", terminal_type, 1);
  // Text still buffered belongs to the old output, so it must leave before descriptor 1 changes.
  std::fflush(stdout);
  saved_input_ = dup(STDIN_FILENO);
  saved_output_ = dup(STDOUT_FILENO);
  dup2(slave_, STDIN_FILENO);
  dup2(slave_, STDOUT_FILENO);
}

StandardStreamsOnPty::~StandardStreamsOnPty() {
  // Flushed while descriptor 1 is still the slave, or the leftovers would land on the restored
  // output.
  std::fflush(stdout);
  dup2(saved_input_, STDIN_FILENO);
  dup2(saved_output_, STDOUT_FILENO);
  close(saved_input_);
  close(saved_output_);
  close(slave_);
  if (master_ >= 0)
    close(master_);
  if (had_type_)
    setenv("TERM", saved_type_.c_str(), 1);
  else
    unsetenv("TERM");
}

std::string StandardStreamsOnPty::Written() {
  std::string bytes;
  if (master_ < 0)
    return bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0)
      return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

bool StandardStreamsOnPty::AwaitWritten(int timeout_ms) const {
  pollfd readable{master_, POLLIN, 0};
  return master_ >= 0 && poll(&readable, 1, timeout_ms) > 0;
}

termios StandardStreamsOnPty::Modes() const {
  termios modes{};
  Check(tcgetattr(slave_, &modes) == 0, "no modes");
  return modes;
}

void StandardStreamsOnPty::HangUp() {
  close(master_);
  master_ = -1;
}

// Line speeds are not compared as fields of their own, only the four flag words and the control
// characters.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace korvand::test_support
