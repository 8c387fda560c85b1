#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {
constexpr float kShipKinds = 3;
constexpr float kHeadings = 2;
// Lanes 4, 6, 8 and 10.
constexpr float kLanes = 4;
constexpr float kLaneSpacing = 2;
constexpr float kFirstLane = 4;
// A ship enters at one edge and leaves once its left end passes the other.
constexpr float kEntryColMovingLeft = 71;
constexpr float kEntryColMovingRight = 2;
constexpr float kLeftmostCol = 3;
constexpr float kRightmostCol = 70;
}  // namespace

void SpawnShip(Game& game) {
  const GameState& s = game.state();
  // Kind, heading and lane are three successive values of the generator.
  float value = game.RandomNext(s.random_arg);
  game.Set(&GameState::ship_kind, platform::WholePart(value * kShipKinds) + 1);
  game.Set(&GameState::random_arg, s.random_arg + 1);
  value = game.RandomNext(s.random_arg);
  game.Set(&GameState::ship_heading, platform::WholePart(value * kHeadings) + 1);
  value = game.RandomNext(s.random_arg);
  game.Set(&GameState::ship_row, platform::WholePart(value * kLanes) * kLaneSpacing);
  game.Set(&GameState::ship_row, s.ship_row + kFirstLane);
  game.Set(&GameState::ship_step, s.ship_heading == kMovingLeft ? -1.0f : 1.0f);
  game.Set(&GameState::ship_col,
           s.ship_heading == kMovingLeft ? kEntryColMovingLeft : kEntryColMovingRight);
  // 4 - kind columns a frame in the direction of travel: the tanker crawls.
  game.Set(&GameState::ship_step, (3 - s.ship_kind) * s.ship_step + s.ship_step);
}

void MoveFleet(Game& game) {
  const GameState& s = game.state();
  const SpriteTable& sprites = game.sprites();
  if (s.ship_row == kNoShipRow)
    SpawnShip(game);
  game.ConsoleLocate(s.ship_row, s.ship_col);
  game.ConsolePrint(sprites.at(s.ship_kind, kEraser), LineEnd::kYes);
  game.Set(&GameState::ship_col, s.ship_col + s.ship_step);
  game.ConsoleLocate(s.ship_row, s.ship_col);
  game.ConsolePrint(sprites.at(s.ship_kind, s.ship_heading), LineEnd::kYes);
  // Drawn at its last column and erased at once: a leaving ship is never
  // seen where it leaves, and cannot be hit there.
  if (s.ship_col < kLeftmostCol || s.ship_col > kRightmostCol) {
    game.ConsoleLocate(s.ship_row, s.ship_col);
    game.ConsolePrint(sprites.at(s.ship_kind, kEraser), LineEnd::kYes);
    game.Set(&GameState::ship_row, kNoShipRow);
  }
}

}  // namespace korvand::game
