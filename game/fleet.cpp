#include "game/operations.h"

namespace korvand::game {

void SpawnShip(Game& game) {
  const GameState& s = game.state();
  // Kind, heading and lane are three successive values of the generator.
  float value = game.RandomNext(s.random_arg);
  game.Set(&GameState::ship_kind, platform::WholePart(value * 3) + 1);
  game.Set(&GameState::random_arg, s.random_arg + 1);
  value = game.RandomNext(s.random_arg);
  game.Set(&GameState::ship_heading, platform::WholePart(value * 2) + 1);
  value = game.RandomNext(s.random_arg);
  game.Set(&GameState::ship_row, platform::WholePart(value * 4) * 2);
  game.Set(&GameState::ship_row, s.ship_row + 4);
  game.Set(&GameState::ship_step, s.ship_heading == 1 ? -1.0f : 1.0f);
  game.Set(&GameState::ship_col, s.ship_heading == 1 ? 71.0f : 2.0f);
  // 4 - kind columns a frame in the direction of travel: the tanker crawls.
  game.Set(&GameState::ship_step, (3 - s.ship_kind) * s.ship_step + s.ship_step);
}

void MoveFleet(Game& game) {
  const GameState& s = game.state();
  const SpriteTable& sprites = game.sprites();
  if (s.ship_row == 1)
    SpawnShip(game);
  game.ConsoleLocate(s.ship_row, s.ship_col);
  game.ConsolePrint(sprites.at(s.ship_kind, 3), LineEnd::kYes);
  game.Set(&GameState::ship_col, s.ship_col + s.ship_step);
  game.ConsoleLocate(s.ship_row, s.ship_col);
  game.ConsolePrint(sprites.at(s.ship_kind, s.ship_heading), LineEnd::kYes);
  // Drawn at its last column and erased at once: a leaving ship is never
  // seen where it leaves, and cannot be hit there.
  if (s.ship_col < 3 || s.ship_col > 70) {
    game.ConsoleLocate(s.ship_row, s.ship_col);
    game.ConsolePrint(sprites.at(s.ship_kind, 3), LineEnd::kYes);
    game.Set(&GameState::ship_row, 1.0f);
  }
}

}  // namespace korvand::game
