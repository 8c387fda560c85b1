// Whether a replay's games start as the program starts them: the first as
// a fresh program's first game, apart from the time of day's seconds and
// the keys typed ahead on the title; each later one where the game before
// it left, apart from the seconds and the keys typed ahead at its question.
// A replay whose games all play as recorded and start so is a run of this
// program; one that plays as recorded from a start of its own is not.
//
//   const run::StartVerdict starts = run::CheckStarts(replay);
//   if (!starts.made) ...  // starts.game, starts.difference: where and what
#pragma once

#include <cstddef>
#include <string>

#include "platform/replay_file.h"

namespace korvand::run {

struct StartVerdict {
  bool made = true;        // every game's start is one the program makes
  std::size_t game = 0;    // the first game whose start is not, from 1; 0 when all are
  std::string difference;  // its first point of difference, in the replay's own words
};

// Plays the run again on a virtual host as far as each start; nothing is shown.
[[nodiscard]] StartVerdict CheckStarts(const platform::Replay& replay);

// One line for the player: "every game starts as the program starts it", ...
[[nodiscard]] std::string DescribeStarts(const StartVerdict& verdict);

}  // namespace korvand::run
