// What a handler of a fatal signal may do to give the terminal back, made
// ready while the program holds the terminal: the user's modes and the bytes
// that end the program's look (the attributes reset, the cursor shown, the
// first screen back). Giving it back uses only async-signal-safe calls and
// allocates nothing.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace korvand::hosts {

class TerminalRescue {
 public:
  // Longer bytes are left out; the modes are given back all the same.
  static constexpr std::size_t kMostBytes = 256;

  // The terminal on `fd` is held from now on; `users_modes` and `bytes`
  // give it back.
  static void Arm(int fd, const termios& users_modes, std::string_view bytes) noexcept;
  // The terminal is given back, or was never taken: nothing to rescue.
  static void Disarm() noexcept;

  // The modes set back at once, then one attempt to write the bytes that
  // waits for nothing (where the terminal has no room, what it has not
  // taken is dropped and they are tried once more). Nothing when no
  // terminal is held; only once.
  static void Restore() noexcept;
};

}  // namespace korvand::hosts
