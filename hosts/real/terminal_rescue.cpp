#include "hosts/real/terminal_rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace korvand::hosts {

namespace {

// Written only while not armed, so a handler never reads it half made.
struct Rescue {
  int fd = -1;
  int flags = -1;  // the descriptor's own, blocking; -1 where they are not known
  termios modes{};
  char bytes[TerminalRescue::kMostBytes] = {};
  std::size_t length = 0;
};

Rescue g_rescue;
std::atomic<bool> g_armed{false};

static_assert(std::atomic<bool>::is_always_lock_free);

ssize_t WriteOnce(const Rescue& rescue) {
  ssize_t written = 0;
  do {
    written = write(rescue.fd, rescue.bytes, rescue.length);
  } while (written < 0 && errno == EINTR);
  return written;
}

}  // namespace

void TerminalRescue::Arm(int fd, const termios& users_modes, std::string_view bytes) noexcept {
  g_armed.store(false);
  g_rescue.fd = fd;
  // A write in progress may have made it non-blocking for a while.
  const int flags = fcntl(fd, F_GETFL);
  g_rescue.flags = flags < 0 ? -1 : flags & ~O_NONBLOCK;
  g_rescue.modes = users_modes;
  g_rescue.length = bytes.size() <= kMostBytes ? bytes.size() : 0;
  std::memcpy(g_rescue.bytes, bytes.data(), g_rescue.length);
  g_armed.store(true);
}

void TerminalRescue::Disarm() noexcept {
  g_armed.store(false);
}

void TerminalRescue::Restore() noexcept {
  if (!g_armed.exchange(false))
    return;
  const int saved_errno = errno;
  const Rescue& rescue = g_rescue;
  tcsetattr(rescue.fd, TCSANOW, &rescue.modes);
  if (rescue.length > 0 && rescue.flags >= 0) {
    fcntl(rescue.fd, F_SETFL, rescue.flags | O_NONBLOCK);
    if (WriteOnce(rescue) != static_cast<ssize_t>(rescue.length)) {
      tcflush(rescue.fd, TCOFLUSH);
      WriteOnce(rescue);
    }
    fcntl(rescue.fd, F_SETFL, rescue.flags);
  }
  errno = saved_errno;
}

}  // namespace korvand::hosts
