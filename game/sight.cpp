#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {
// The sight's left end stays within these columns.
constexpr float kSightLeftmostCol = 3;
constexpr float kSightRightmostCol = 67;
constexpr float kSightSpeed = 4;  // columns a frame
}  // namespace

void MoveSight(Game& game) {
  const GameState& s = game.state();
  // The four comparisons and the move see the same sight_step. At an edge
  // the sight waits, keeping its direction, until a key sends it back.
  if ((s.sight_col < kSightRightmostCol || s.sight_step < 0) &&
      (s.sight_col > kSightLeftmostCol || s.sight_step > 0)) {
    game.Set(&GameState::sight_col, s.sight_col + s.sight_step);
  }
  // Never erased: the sight's outer cells are the bottom line's own glyph,
  // so a move of four columns leaves the line unbroken.
  game.ConsoleLocate(kBottomRow, s.sight_col);
  game.ConsolePrint(s.sight_shape, LineEnd::kYes);
}

void StopSight(Game& game) {
  game.Set(&GameState::sight_step, 0.0f);
}
void SightGoLeft(Game& game) {
  game.Set(&GameState::sight_step, -kSightSpeed);
}
void SightGoRight(Game& game) {
  game.Set(&GameState::sight_step, kSightSpeed);
}

}  // namespace korvand::game
