// The landmarks of the game's screens, read off the terminal's picture:
// one reading of each, for every suite that drives the real program.
#pragma once

#include <optional>

#include "tests/support/picture.h"

namespace korvand::test_support {

// The game's 80 x 25 picture in the capture of a pane `columns` wide: in
// the middle of a larger pane, at the top left of one of 80 x 25 or 24.
struct GamePlace {
  int top = 1, left = 1;  // 1-based
  int rows = 25;
};
GamePlace GamePlaceIn(int columns, int rows);
Picture GameWindow(const Picture& pane, int columns);

bool ShowsTitle(const Picture& picture);
bool ShowsInstructions(const Picture& picture);
bool ShowsPlayfield(const Picture& picture);
bool ShowsGameOver(const Picture& picture);
// A ship's explosion, in any of its shades, on one of the lanes.
bool ShowsExplosion(const Picture& picture);
// Anything of the game's screens at all, once it should have given the
// terminal back.
bool ShowsAnyOfTheGame(const Picture& picture);

// Row 23 drawn whole: 80 cells of the bottom line and the sight.
bool BottomLineWhole(const Picture& picture);
// The left end of the sight on row 23 (the ▌ is its fifth cell), or 0.
int SightColumn(const Picture& picture);
// True when the sight shows its crosshair ╬, false when it is empty.
bool SightArmed(const Picture& picture);
// The column of a torpedo ║ on rows 2 to 22, or 0.
int TorpedoColumn(const Picture& picture);
// The clock's value after "Time" on row 1, or -1.
int ClockValue(const Picture& picture);

// A ship on one of the lanes (rows 4, 6, 8, 10), as its text shows it.
struct ShipSeen {
  int lane = 0;
  int first = 0;  // the columns it covers
  int last = 0;
  int heading = 0;  // -1 left, +1 right, 0 when its text does not tell (a tanker)
  int speed = 0;    // columns a frame
  int length() const { return last - first + 1; }
};
std::optional<ShipSeen> ShipOnTheLanes(const Picture& picture);

}  // namespace korvand::test_support
