/*
 * Plays a kept game's replay again and compares its score and frames with those the entry claims;
 * the yes-or-no answer rests on the same comparison that words the difference.
 */
#include "app/kept_game_check.h"

namespace korvand::app {

bool MatchesItsReplay(const scores::KeptGame& entry) {
  const run::ReplayCheck check = run::CheckReplayText(entry.replay, "the kept replay");
  // The rank 1 shows only in the text, which is tested here just for being empty.
  return check.AsRecorded() && EntryDifference(1, entry, check).empty();
}

std::string EntryDifference(int rank, const scores::KeptGame& entry,
                            const run::ReplayCheck& check) {
  const std::string kept = "rank " + std::to_string(rank) + " is kept with score " +
                           std::to_string(entry.score) + " in " + std::to_string(entry.frames) +
                           " frames";
  // Comes before front(), which needs a game to be there.
  if (check.games.size() != 1)
    return kept + ", but its replay holds " + std::to_string(check.games.size()) + " games";
  const run::GameCheck& game = check.games.front();
  if (game.score == entry.score && game.frames == entry.frames)
    return "";
  return kept + ", but its replay gives score " + std::to_string(game.score) + " in " +
         std::to_string(game.frames) + " frames";
}

}  // namespace korvand::app
