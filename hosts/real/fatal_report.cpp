#include "hosts/real/fatal_report.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvand::hosts {

namespace {

constexpr int kRestOfKeyMillis = 25;  // the bytes of one key arrive together

void AwaitOneKey(int wake_fd) {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0)
    return;
  termios single = saved;
  single.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &single);

  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // A signal may interrupt the wait; any other error ends it, keyless.
  int ready = 0;
  do {
    ready = poll(fds, wake_fd >= 0 ? 2 : 1, -1);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && fds[0].revents != 0) {
    // The whole key, escape sequence and all, so none of it reaches the shell.
    char bytes[64];
    while (read(STDIN_FILENO, bytes, sizeof bytes) > 0 && poll(fds, 1, kRestOfKeyMillis) > 0) {
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

void ShowFatalReport(const char* report, int wake_fd) {
  const std::size_t length = std::strlen(report);
  std::fputs(report, stdout);
  if (length == 0 || report[length - 1] != '\n')
    std::fputc('\n', stdout);
  std::fputs("Hit any key to return to system", stdout);
  std::fflush(stdout);
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
    AwaitOneKey(wake_fd);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace korvand::hosts
