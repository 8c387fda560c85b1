// Standard output on a file description of the program's own: the terminal
// opened anew, non-blocking for good. The description it shared with the
// shell is put aside untouched and put back at the end, so the shell never
// finds it non-blocking, even while the program is stopped in a write, and
// no write has to turn its flags over and back (three fcntl calls a
// picture).
#pragma once

namespace korvand::hosts {

class OwnTerminalDescription {
 public:
  OwnTerminalDescription() = default;
  ~OwnTerminalDescription() { GiveBack(); }
  OwnTerminalDescription(const OwnTerminalDescription&) = delete;
  OwnTerminalDescription& operator=(const OwnTerminalDescription&) = delete;

  // Points `fd` at a description of its own for the same terminal. False,
  // with `fd` as it was, where the terminal cannot be opened again (no
  // /proc, or a terminal this user may not open).
  bool Take(int fd) noexcept;
  // The shared description back on the descriptor; nothing where none was taken.
  void GiveBack() noexcept;
  [[nodiscard]] bool taken() const { return shared_ >= 0; }

 private:
  int fd_ = -1;
  int shared_ = -1;  // the description as found, kept aside
};

}  // namespace korvand::hosts
