// The terminal's descriptor does not block while this lives, unless lifted.
// Only for the program's own writes, where it has no description of its
// own (OwnTerminalDescription): the descriptor is then shared with the
// shell that started the program, which must find it as it left it, also
// while the program is stopped in the middle of a write.
#pragma once

#include <fcntl.h>

namespace korvand::hosts {

class TerminalNonBlocking {
 public:
  explicit TerminalNonBlocking(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) { Impose(); }
  ~TerminalNonBlocking() { Lift(); }
  TerminalNonBlocking(const TerminalNonBlocking&) = delete;
  TerminalNonBlocking& operator=(const TerminalNonBlocking&) = delete;

  void Impose() {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0)
      fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  void Lift() {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0)
      fcntl(fd_, F_SETFL, flags_);
  }

 private:
  int fd_;
  int flags_;  // as found; -1 where they cannot be read
};

}  // namespace korvand::hosts
