// The terminal of a tmux pane made to stop taking output, as a stalled
// link or a frozen window does: the tmux server that reads the pane is
// stopped (SIGSTOP) until the terminal is thawed, and what the programs in
// the pane write piles up until it fills the pane's terminal. While frozen
// nothing may ask that server anything (a tmux command would wait for it):
// only the pane's terminal device and /proc are looked at.
#pragma once

#include <sys/types.h>

#include <string>

namespace korvand::test_support {

class FrozenTerminal {
 public:
  // Freezes the terminal of `program`, a process in a tmux pane.
  explicit FrozenTerminal(pid_t program);
  // Thaws it, whatever the test did.
  ~FrozenTerminal();
  FrozenTerminal(const FrozenTerminal&) = delete;
  FrozenTerminal& operator=(const FrozenTerminal&) = delete;

  // False where the pane's terminal or its server could not be found.
  [[nodiscard]] bool frozen() const { return frozen_; }
  // Whether the terminal has room for more output.
  [[nodiscard]] bool TakesOutput() const;
  // Sends SIGWINCH to `program` (each makes the game draw its picture in
  // full) until the terminal has no room left; false if it never fills.
  [[nodiscard]] bool FillWith(pid_t program) const;
  // The terminal's modes as `stty -g` gives them.
  [[nodiscard]] std::string Modes() const;
  void Thaw();

 private:
  pid_t server_ = 0;
  std::string device_;  // the pane's terminal
  int fd_ = -1;         // opened on it, only to look
  bool frozen_ = false;
};

}  // namespace korvand::test_support
