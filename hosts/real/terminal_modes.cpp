/*
 * Switches one descriptor between two termios snapshots; if the first cannot be read, later calls
 * do nothing.
 */
#include "hosts/real/terminal_modes.h"

namespace korvand::hosts {

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  known_ = tcgetattr(fd, &users_) == 0;
  // Until KeepProgramModes runs, TakeAgain sets the user's modes.
  programs_ = users_;
}

void TerminalModes::KeepProgramModes() {
  if (known_)
    tcgetattr(fd_, &programs_);
}

void TerminalModes::GiveBack() const noexcept {
  if (known_)
    tcsetattr(fd_, TCSANOW, &users_);
}

void TerminalModes::TakeAgain() const noexcept {
  if (known_)
    tcsetattr(fd_, TCSANOW, &programs_);
}

}  // namespace korvand::hosts
