// The real program under faults: an interactive shell in a detached tmux
// pane on a private server (tmux -L), driven with send-keys and read with
// capture-pane. The game is started from that shell by a small script that
// notes the terminal's modes (stty -g) before and after, the game's pid and
// its exit status, so a test can tell whether the shell got back a
// terminal as it was.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/program_under_test.h"

namespace korvand::faults {

using test_support::Eventually;
using test_support::Have;
using test_support::KorvandBinary;

// A process that is not our child: alive, and the CPU it has used.
bool ProcessAlive(pid_t pid);     // false once gone or a zombie
long ProcessCpuTicks(pid_t pid);  // user and system, in clock ticks; -1 when gone

class ShellPane {
 public:
  static constexpr char kPrompt[] = "faults$ ";

  ShellPane(int columns = 80, int rows = 25);
  ~ShellPane();
  ShellPane(const ShellPane&) = delete;
  ShellPane& operator=(const ShellPane&) = delete;

  // Starts the game from the shell; `before` is shell text run first in
  // the game's own script (such as a trap).
  void StartGame(const std::vector<std::string>& arguments, const std::string& before = "",
                 const std::string& wrapper = "");
  pid_t GamePid();         // waits for the game to have started; 0 if it did not
  bool GameEnded();        // waits for the script to note the status
  int GameStatus() const;  // -1 when not noted
  std::string ModesBefore() const { return Read("before"); }
  std::string ModesAfter() const { return Read("after"); }

  void Keys(const std::vector<std::string>& names);     // tmux key names: "F10", "Enter", "x"
  void Type(const std::string& text);                   // literally
  void Bytes(const std::vector<unsigned char>& bytes);  // raw, with send-keys -H
  void Resize(int columns, int rows);
  void KillServer();  // the terminal goes away under everything in it

  // The pane's rows as UTF-8, trailing blanks removed.
  std::vector<std::string> Capture() const;
  int CursorRow() const;  // 1-based
  // The shell's prompt stands alone on the cursor's row, the game's screen gone.
  bool BackAtPrompt() const;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::string Tmux(const std::string& arguments) const;
  std::string Read(const std::string& name) const;

  std::filesystem::path dir_;
  std::string socket_;
  bool server_gone_ = false;
};

// Landmarks of the game's screens, as the terminal shows them.
bool ShowsTitle(const std::vector<std::string>& rows);
bool ShowsInstructions(const std::vector<std::string>& rows);
bool ShowsPlay(const std::vector<std::string>& rows);
bool ShowsGameOver(const std::vector<std::string>& rows);
bool ShowsExplosion(const std::vector<std::string>& rows);
int ClockShown(const std::vector<std::string>& rows);  // after "Time", or -1

}  // namespace korvand::faults
