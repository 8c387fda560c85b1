// A pseudo-terminal in place of standard input and output, as a player's
// terminal of a given size and type (TERM), for as long as this lives: what
// is written to it can be read back, and it can be hung up. For the real
// host's tests and the renderer's benchmarks.
#pragma once

#include <termios.h>

#include <string>

namespace korvand::test_support {

class StandardStreamsOnPty {
 public:
  StandardStreamsOnPty(int rows, int columns, const char* terminal_type);
  ~StandardStreamsOnPty();
  StandardStreamsOnPty(const StandardStreamsOnPty&) = delete;
  StandardStreamsOnPty& operator=(const StandardStreamsOnPty&) = delete;

  // What reached the terminal since the last call, without waiting.
  std::string Written();
  // Waits up to `timeout_ms` for bytes to read: whether they came.
  bool AwaitWritten(int timeout_ms) const;
  // The terminal's modes as they are now.
  termios Modes() const;
  // The terminal goes away, as when its window is closed.
  void HangUp();

 private:
  int master_ = -1;
  int slave_ = -1;
  int saved_input_ = -1;
  int saved_output_ = -1;
  std::string saved_type_;
  bool had_type_ = false;
};

// Whether two sets of modes are the same in every flag and control character.
bool SameModes(const termios& a, const termios& b);

}  // namespace korvand::test_support
