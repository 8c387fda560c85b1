#include "game/operations.h"

namespace korvand::game {

void MoveSight(Game& game) {
  const GameState& s = game.state();
  // The four comparisons and the move see the same sight_step. At an edge
  // the sight waits, keeping its direction, until a key sends it back.
  if ((s.sight_col < 67 || s.sight_step < 0) && (s.sight_col > 3 || s.sight_step > 0)) {
    game.Set(&GameState::sight_col, s.sight_col + s.sight_step);
  }
  // Never erased: the sight's outer cells are the bottom line's own glyph,
  // so a move of four columns leaves the line unbroken.
  game.ConsoleLocate(23, s.sight_col);
  game.ConsolePrint(s.sight_shape, LineEnd::kYes);
}

void MoveTorpedo(Game& game) {
  const GameState& s = game.state();
  if (s.torpedo_live == 0)
    return;
  if (s.torpedo_row >= 3) {
    game.Set(&GameState::torpedo_row, s.torpedo_row - 2);
    game.ConsoleSetColor(15, 0);
    game.ConsoleLocate(s.torpedo_row, s.torpedo_col);
    game.ConsolePrint(s.torpedo_shape, LineEnd::kYes);
    game.ConsoleSetColor(7, 0);
    game.ConsoleLocate(s.torpedo_row + 2, s.torpedo_col);
    game.ConsolePrint(" ", LineEnd::kYes);
    return;
  }
  // The torpedo was drawn on row 2 last frame: it ends at the top.
  game.MusicPlay("mb l64 o0;a");
  // One operation: F10 pressed meanwhile fires the next torpedo right after
  // this step, from row 22 with the empty sight.
  game.Indivisibly([&] {
    game.Set(&GameState::torpedo_live, 0.0f);
    game.Set(&GameState::sight_shape, s.sight_armed);
    game.ConsoleLocate(s.torpedo_row + 2, s.torpedo_col);
    game.ConsolePrint(" ", LineEnd::kYes);
    game.Set(&GameState::torpedo_row, 22.0f);
    game.ConsoleLocate(2, s.torpedo_col);
    game.ConsolePrint(" ", LineEnd::kYes);
  });
}

void FireTorpedo(Game& game) {
  const GameState& s = game.state();
  if (s.torpedo_live == 1)
    return;  // one torpedo at a time: the press is spent
  game.Set(&GameState::torpedo_row, 22.0f);
  game.Set(&GameState::torpedo_live, 1.0f);
  game.ToneSound(50, 8);
  game.Set(&GameState::torpedo_col, s.sight_col + 5);
  game.Set(&GameState::sight_shape, s.sight_empty);
}

void StopSight(Game& game) {
  game.Set(&GameState::sight_step, 0.0f);
}
void SightGoLeft(Game& game) {
  game.Set(&GameState::sight_step, -4.0f);
}
void SightGoRight(Game& game) {
  game.Set(&GameState::sight_step, 4.0f);
}

}  // namespace korvand::game
