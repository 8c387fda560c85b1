// The game started from a shell in a tmux pane, with what the tests read
// around it: the terminal's modes before and after (stty -g), the exit
// status, the process id for signals. And the landmarks of its screens.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"

namespace korvand::e2e {

// Printed by the pane's shell before the game starts, so that the screen
// the user had can be recognised once the game has given it back.
inline constexpr char kShellMarker[] = "korvand-e2e: the screen from before";

class KorvandRun {
 public:
  // `before`: shell commands run ahead of the game (such as a trap).
  KorvandRun(const std::vector<std::string>& arguments, int columns = 80, int rows = 25,
             const std::string& term = "tmux-256color", const std::string& before = "");
  ~KorvandRun();
  KorvandRun(const KorvandRun&) = delete;
  KorvandRun& operator=(const KorvandRun&) = delete;

  TmuxPane& pane() { return pane_; }
  // Waits for the program to end; false if it does not.
  bool Ended();
  int status() const;
  std::string ModesBefore() const { return dir_.Read("before"); }
  std::string ModesAfter() const { return dir_.Read("after"); }
  pid_t pid() const;

 private:
  ScratchDir dir_;
  TmuxPane pane_;
};

// Landmarks of the game's screens.
bool ShowsTitle(const Picture& picture);
bool ShowsInstructions(const Picture& picture);
bool ShowsPlayfield(const Picture& picture);
bool ShowsGameOver(const Picture& picture);
// The left end of the sight on row 23 (the ▌ is its fifth cell), or 0.
int SightColumn(const Picture& picture);
// True when the sight shows its crosshair ╬, false when it is empty.
bool SightArmed(const Picture& picture);
// The column of a torpedo ║ on rows 2 to 22, or 0.
int TorpedoColumn(const Picture& picture);
// The clock's value after "Time" on row 1, or -1.
int ClockValue(const Picture& picture);

// From the title through the instructions to the first frames of play.
bool GoToPlayfield(TmuxPane& pane);

}  // namespace korvand::e2e
