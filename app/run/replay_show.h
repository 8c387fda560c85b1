// A replay shown on a host at its own pace, game after game, each
// game-over screen left up a while: Escape or q ends the show, Space holds
// it. What played differently from its recording is gathered for the
// player, worded as the check words it.
#pragma once

#include <string>
#include <vector>

#include "hosts/replay/playback_host.h"
#include "platform/host.h"
#include "platform/replay_file.h"

namespace korvand::run {

struct ShownReplay {
  std::vector<std::string> told;  // a line for each game not as recorded
  bool damaged = false;           // a game's start could not be set up; the show stopped there
};

// Throws what the host throws to end the program (ProgramEnd, also for
// Escape or q); `shown` holds what was found until then. `on_pause` hears
// each pause and each going on.
void ShowReplay(platform::Host& host, const platform::Replay& replay, ShownReplay& shown,
                hosts::PauseListener on_pause = {});

}  // namespace korvand::run
