// A kept game held against its own replay. The table is the player's own
// file, so an edit cannot be prevented, but it can be seen: the replay is
// played again (a few milliseconds a game) and must give the score and
// the frames the table claims.
#pragma once

#include <string>

#include "app/run/replay_check.h"
#include "app/scores/kept_game.h"

namespace korvand::app {

// The replay holds one game, which plays as recorded to the entry's score
// in the entry's number of frames.
[[nodiscard]] bool MatchesItsReplay(const scores::KeptGame& entry);

// For --replay N --check: what differs between the entry of rank `rank`
// and its replay as checked, as one line without "korvand: ", or "".
[[nodiscard]] std::string EntryDifference(int rank, const scores::KeptGame& entry,
                                          const run::ReplayCheck& check);

}  // namespace korvand::app
