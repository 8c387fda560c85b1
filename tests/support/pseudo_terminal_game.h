// The real program on a pseudo-terminal of its own, whose master side the
// test holds: for sizes no terminal emulator could hold (10000 x 10000),
// set directly on the terminal. What the program writes is read, and
// thrown away, only while the test pumps it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvand::test_support {

class PseudoTerminalGame {
 public:
  // The program with `arguments` on a terminal of `columns` x `rows`, TERM
  // `term`, in a UTF-8 locale, without LINES and COLUMNS.
  PseudoTerminalGame(const std::vector<std::string>& arguments, int columns, int rows,
                     const std::string& term);
  // A program still running is killed.
  ~PseudoTerminalGame();
  PseudoTerminalGame(const PseudoTerminalGame&) = delete;
  PseudoTerminalGame& operator=(const PseudoTerminalGame&) = delete;

  pid_t pid() const { return pid_; }
  // Reads what the program writes until `text` has come (true), or `limit`
  // has passed.
  bool ReadUntil(const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads what the program writes for `duration`.
  void Pump(std::chrono::milliseconds duration);
  void Type(const std::string& bytes);
  // The terminal's new size, as a window resized; the program is told.
  void Resize(int columns, int rows);
  // The program's peak resident memory so far (VmHWM), in KiB; -1 when gone.
  long PeakResidentKiB() const;
  // Waits for the program to end, pumping meanwhile: its status as a shell
  // reports it (128 + the signal that killed it), or nothing within `limit`.
  std::optional<int> End(std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  // One read of what is there, waiting up to `wait`.
  void ReadSome(std::chrono::milliseconds wait);

  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string recent_;  // the last bytes read, for a text split across reads
};

}  // namespace korvand::test_support
