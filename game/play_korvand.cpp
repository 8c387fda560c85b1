/*
 * Wires host, platform and game together for one run.
 */
#include "game/game.h"
#include "game/operations.h"
#include "game/run.h"

namespace korvand::game {

int PlayKorvand(platform::Host& host, const platform::PlatformOptions& options) {
  platform::Platform platform(host, options);
  // Game keeps a reference to platform, so platform must outlive it.
  Game game(platform);
  return platform::PlatformRun(host, [&] { RunProgram(game); });
}

}  // namespace korvand::game
