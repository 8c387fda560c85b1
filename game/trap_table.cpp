/*
 * Walks one table of keys and handlers to bind them, all or just those a bit mask picks, and to
 * enable their traps.
 */
#include <cstdint>

#include "game/operations.h"
#include "game/trapped_keys.h"

namespace korvand::game {

namespace {

// The game's trapped keys and their handlers, bound and enabled in this order.
struct TrappedKey {
  float trap;
  Handler handler;
};
constexpr TrappedKey kTrappedKeys[] = {
    {kF10Trap, FireTorpedo},    {kUpTrap, StopSight}, {kLeftTrap, SightGoLeft},
    {kRightTrap, SightGoRight}, {kF1Trap, QuitGame},
};

// Trap n becomes bit n, so 3 gives 8; a trap above 15 would be lost in the cast.
std::uint16_t BitOf(float trap) {
  return static_cast<std::uint16_t>(1u << static_cast<int>(trap));
}

}  // namespace

void BindTrappedKeys(Game& game) {
  for (const TrappedKey& key : kTrappedKeys)
    game.KeyTrapBind(key.trap, key.handler);
}

void EnableTrappedKeys(Game& game) {
  for (const TrappedKey& key : kTrappedKeys)
    game.KeyTrapEnable(key.trap);
}

bool BindTrappedKeys(Game& game, std::uint16_t bound) {
  std::uint16_t done = 0;
  for (const TrappedKey& key : kTrappedKeys) {
    if (bound & BitOf(key.trap)) {
      game.KeyTrapBind(key.trap, key.handler);
      done |= BitOf(key.trap);
    }
  }
  // False when a set bit matches no key in the table, though those that matched stay bound.
  return done == bound;
}

}  // namespace korvand::game
