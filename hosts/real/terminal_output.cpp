#include "hosts/real/terminal_output.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "hosts/real/terminal_non_blocking.h"

namespace korvand::hosts {

namespace {

using Clock = std::chrono::steady_clock;

// A wait shorter than this is a terminal busy taking a picture, not one
// that has stopped reading.
constexpr int kBlockedAfterMillis = 20;

bool WouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}

// The terminal has gone when poll() says so of it.
bool Gone(short revents) {
  if ((revents & POLLNVAL) != 0) {
    errno = EBADF;
    return true;
  }
  if ((revents & (POLLERR | POLLHUP)) != 0) {
    errno = EIO;
    return true;
  }
  return false;
}

}  // namespace

void TerminalOutput::Watch(int wake_fd, std::function<bool()> on_wake,
                           std::function<void(bool)> on_blocked) {
  wake_fd_ = wake_fd;
  on_wake_ = std::move(on_wake);
  on_blocked_ = std::move(on_blocked);
}

TerminalOutput::Outcome TerminalOutput::Write(std::string_view bytes) {
  std::optional<TerminalNonBlocking> non_blocking;
  if (!own_description_)
    non_blocking.emplace(fd_);
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0 && WouldBlock()) {
      stalled_ = true;  // until the bytes are out
      if (const Outcome waited = AwaitRoom(non_blocking ? &*non_blocking : nullptr);
          waited != Outcome::kWritten)
        return waited;
      continue;
    }
    if (written == 0)
      errno = EIO;
    return Outcome::kFailed;
  }
  stalled_ = false;
  return Outcome::kWritten;
}

TerminalOutput::Outcome TerminalOutput::AwaitRoom(TerminalNonBlocking* non_blocking) {
  // Blocked is said once the wait has lasted, and unsaid however it ends.
  struct Blocked {
    explicit Blocked(const std::function<void(bool)>& tell) : tell(tell) {}
    ~Blocked() {
      if (!said || !tell)
        return;
      try {
        tell(false);
      } catch (...) {
        // Unsaid while the program ends: nothing is left to hold.
      }
    }
    void Say() {
      said = true;
      if (tell)
        tell(true);
    }
    const std::function<void(bool)>& tell;
    bool said = false;
  } blocked(on_blocked_);

  const bool watched = wake_fd_ >= 0 && on_wake_;
  for (;;) {
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = poll(fds, watched ? 2 : 1, blocked.said ? -1 : kBlockedAfterMillis);
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      return Outcome::kFailed;
    }
    if (ready == 0) {
      blocked.Say();
      continue;
    }
    if (Gone(fds[0].revents))
      return Outcome::kFailed;
    // A signal first: it may end the program, which need not wait for the
    // rest of a picture. Its answer may stop the program for a while.
    if (watched && fds[1].revents != 0) {
      if (non_blocking != nullptr)
        non_blocking->Lift();
      if (!on_wake_())
        return Outcome::kAbandoned;
      if (non_blocking != nullptr)
        non_blocking->Impose();
    }
    if ((fds[0].revents & POLLOUT) != 0)
      return Outcome::kWritten;
  }
}

bool TerminalOutput::WriteInTime(std::string_view bytes, std::chrono::milliseconds limit) noexcept {
  std::optional<TerminalNonBlocking> non_blocking;
  if (!own_description_)
    non_blocking.emplace(fd_);
  const Clock::time_point deadline =
      Clock::now() + (stalled_ ? std::chrono::milliseconds(0) : limit);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t written = write(fd_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0 && WouldBlock()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0)
        break;
      pollfd room{fd_, POLLOUT, 0};
      if (poll(&room, 1, static_cast<int>(left)) < 0 && errno != EINTR)
        return false;
      if (Gone(room.revents))
        return false;
      continue;
    }
    return false;  // gone
  }
  if (rest.empty()) {
    stalled_ = false;
    return true;
  }
  // What the terminal has not taken is dropped, so that these bytes come
  // first whenever it reads again.
  tcflush(fd_, TCOFLUSH);
  ssize_t written = 0;
  do {
    written = write(fd_, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(bytes.size());
}

}  // namespace korvand::hosts
