// The terminal's modes as the user had them and as the program wants them.
// Each is set at once, never after the output has drained, so a terminal
// that takes no output still gets its modes back.
#pragma once

#include <termios.h>

namespace korvand::hosts {

class TerminalModes {
 public:
  // Notes the user's modes of the terminal on `fd`.
  explicit TerminalModes(int fd);

  // The program's modes are those now set (once they have been set up).
  void KeepProgramModes();
  void GiveBack() const noexcept;   // the user's
  void TakeAgain() const noexcept;  // the program's

  [[nodiscard]] bool known() const { return known_; }
  [[nodiscard]] const termios& users() const { return users_; }

 private:
  int fd_;
  bool known_ = false;  // false where `fd` has no modes to note
  termios users_{};
  termios programs_{};
};

}  // namespace korvand::hosts
