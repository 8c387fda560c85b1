#include "hosts/real/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace korvand::hosts {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal left non-blocking by someone else: wait until it takes more.
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR)
        return false;
      if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        errno = (ready.revents & POLLNVAL) != 0 ? EBADF : EIO;
        return false;
      }
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace korvand::hosts
