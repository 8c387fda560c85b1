// The bytes for the terminal go out through here, and a terminal that stops
// reading (a stalled link, a frozen window) never holds the program: each
// write is made without blocking, and while the terminal takes no more it
// waits in poll() on the terminal and on a descriptor the host names (its
// signal pipe), so a signal is answered however long the terminal keeps
// still, and nothing spins meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace korvand::hosts {

class TerminalNonBlocking;

class TerminalOutput {
 public:
  explicit TerminalOutput(int fd) : fd_(fd) {}

  // While a write waits for the terminal to take more, it also waits on
  // `wake_fd`; when that becomes readable, `on_wake()` is called, and the
  // write goes on waiting where it returns true, or is abandoned where it
  // returns false. It may throw: the rest of the bytes stay unsent.
  // `on_blocked(true)` is called once a write has waited a moment (a slow
  // terminal that soon takes more is not blocked), `on_blocked(false)` when
  // it goes on or ends; the two come in pairs.
  void Watch(int wake_fd, std::function<bool()> on_wake, std::function<void(bool)> on_blocked);

  // The descriptor is the program's own and non-blocking already
  // (OwnTerminalDescription), or shared, and made non-blocking for each write.
  void SetOwnDescription(bool own) { own_description_ = own; }

  enum class Outcome { kWritten, kFailed, kAbandoned };
  // All of `bytes`, however long the terminal takes; kFailed when it is
  // gone (the write fails, or it has hung up), with errno telling why.
  Outcome Write(std::string_view bytes);

  // For giving the terminal back: all of `bytes` within `limit` where the
  // terminal takes them. Where it does not, what it has not taken yet is
  // dropped, and `bytes` are tried once more without waiting. Where the
  // last write was left waiting, the terminal is known not to read, and
  // nothing waits at all. False when they did not all go.
  bool WriteInTime(std::string_view bytes, std::chrono::milliseconds limit) noexcept;

 private:
  // Waits until the terminal takes more, answering the watch meanwhile.
  // `non_blocking` is null on a description of the program's own.
  Outcome AwaitRoom(TerminalNonBlocking* non_blocking);

  int fd_;
  int wake_fd_ = -1;
  std::function<bool()> on_wake_;
  std::function<void(bool)> on_blocked_;
  bool stalled_ = false;  // a write was left waiting for the terminal
  bool own_description_ = false;
};

}  // namespace korvand::hosts
