// The game started in a pane's shell by a small launch script, which notes
// around it what a test reads afterwards: the terminal's modes before and
// after (stty -g), the game's pid, its exit status and its standard error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/tmux_pane.h"

namespace korvand::test_support {

struct LaunchOptions {
  std::vector<std::string> arguments = {};    // the program's own
  std::vector<std::string> environment = {};  // NAME=value, for the wrapper and the program
  std::vector<std::string> wrapper = {};      // the command that runs the program: valgrind ...
  std::string before = {};                    // shell text the script runs first: a trap, an export
  // The game a job of its own, alone in the foreground, as Ctrl-Z needs; a
  // script with jobs of its own cannot outlive the terminal, though.
  bool own_job = false;
};

class GameLaunch {
 public:
  // Printed by the script just before the game, so that the screen from
  // before can be recognised once the game has given it back.
  static constexpr char kMarker[] = "korvand-e2e: the screen from before";

  // Types the script's command into the pane's shell.
  GameLaunch(TmuxPane& pane, const LaunchOptions& options);
  // A game (and its script) that outlived the test do not outlive it further.
  ~GameLaunch();
  GameLaunch(const GameLaunch&) = delete;
  GameLaunch& operator=(const GameLaunch&) = delete;

  pid_t pid() const;  // waits for the game to have started; 0 if it did not
  // Waits for the script to note the exit status; false if it does not.
  bool Ended(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  int status() const;  // -1 until noted
  std::string ModesBefore() const { return files_.Read("before"); }
  std::string ModesAfter() const { return files_.Read("after"); }
  std::vector<std::string> StandardErrorLines() const;

 private:
  const ScratchDir& files_;
};

}  // namespace korvand::test_support
