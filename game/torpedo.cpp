#include "game/colours.h"
#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {
constexpr float kClimb = 2;  // rows a frame
// The highest row a torpedo still climbs from; one drawn on the path's top
// row ends there.
constexpr float kHighestClimbingRow = 3;
constexpr float kPathTopRow = 2;
// The crosshair is the sight's sixth character.
constexpr float kCrosshairOffset = 5;
// The launch's tone: its pitch, and its length in clock ticks.
constexpr float kLaunchToneHz = 50;
constexpr float kLaunchToneTicks = 8;
}  // namespace

void MoveTorpedo(Game& game) {
  const GameState& s = game.state();
  if (s.torpedo_live == 0)
    return;
  if (s.torpedo_row >= kHighestClimbingRow) {
    game.Set(&GameState::torpedo_row, s.torpedo_row - kClimb);
    game.ConsoleSetColor(kBrightWhite, kBlack);
    game.ConsoleLocate(s.torpedo_row, s.torpedo_col);
    game.ConsolePrint(s.torpedo_shape, LineEnd::kYes);
    game.ConsoleSetColor(kGrey, kBlack);
    game.ConsoleLocate(s.torpedo_row + kClimb, s.torpedo_col);
    game.ConsolePrint(" ", LineEnd::kYes);
    return;
  }
  // The torpedo was drawn on the path's top row last frame: it ends there.
  game.MusicPlay("mb l64 o0;a");
  // One operation: F10 pressed meanwhile fires the next torpedo right after
  // this step, from the launch row with the empty sight.
  game.Indivisibly([&] {
    game.Set(&GameState::torpedo_live, 0.0f);
    game.Set(&GameState::sight_shape, s.sight_armed);
    game.ConsoleLocate(s.torpedo_row + kClimb, s.torpedo_col);
    game.ConsolePrint(" ", LineEnd::kYes);
    game.Set(&GameState::torpedo_row, kLaunchRow);
    game.ConsoleLocate(kPathTopRow, s.torpedo_col);
    game.ConsolePrint(" ", LineEnd::kYes);
  });
}

void FireTorpedo(Game& game) {
  const GameState& s = game.state();
  if (s.torpedo_live == 1)
    return;  // one torpedo at a time: the press is spent
  game.Set(&GameState::torpedo_row, kLaunchRow);
  game.Set(&GameState::torpedo_live, 1.0f);
  game.ToneSound(kLaunchToneHz, kLaunchToneTicks);
  game.Set(&GameState::torpedo_col, s.sight_col + kCrosshairOffset);
  game.Set(&GameState::sight_shape, s.sight_empty);
}

}  // namespace korvand::game
