/*
 * Repeats the frame steps until LeaveGame is thrown.
 */
#include "game/operations.h"

namespace korvand::game {

void FrameLoop(Game& game) {
  for (;;) {
    game.AwaitFrame();
    MoveSight(game);
    MoveTorpedo(game);
    MoveFleet(game);
    // Reads the screen, so torpedo and ship must be drawn first.
    CheckHit(game);
    TickClock(game);
  }
}

}  // namespace korvand::game
