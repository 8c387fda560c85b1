#include "hosts/real/own_terminal_description.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace korvand::hosts {

namespace {

bool SameTerminal(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         first.st_rdev == second.st_rdev;
}

}  // namespace

bool OwnTerminalDescription::Take(int fd) noexcept {
  if (taken())
    return true;
  // Opening the descriptor's /proc link opens the terminal itself anew,
  // where a dup would share the description and its flags.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const int own = open(link, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0)
    return false;
  const int shared = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (shared < 0 || !SameTerminal(own, fd) || dup2(own, fd) < 0) {
    if (shared >= 0)
      close(shared);
    close(own);
    return false;
  }
  close(own);
  fd_ = fd;
  shared_ = shared;
  return true;
}

void OwnTerminalDescription::GiveBack() noexcept {
  if (!taken())
    return;
  dup2(shared_, fd_);
  close(shared_);
  shared_ = -1;
  fd_ = -1;
}

}  // namespace korvand::hosts
