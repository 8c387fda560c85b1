// The program as the player plays it, each game recorded and kept: the
// platform and the game on `host`, a recorder listening, and every game
// that reached its game-over question handed to `sink` at the next wait.
#pragma once

#include "app/run/game_keeper.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace korvand::run {

// The program's exit status; throws what the host throws. What is still
// pending when the run ends is kept before it returns or throws.
int RunRecorded(platform::Host& host, const platform::PlatformOptions& options, GameSink& sink);

}  // namespace korvand::run
