#include "app/scores/score_table.h"

#include <algorithm>

namespace korvand::scores {

namespace {

// Whether `kept` stays above `newcomer`: an equal game already in the
// table (same score, same second) keeps its place too.
bool StaysAbove(const KeptGame& kept, const KeptGame& newcomer) {
  if (kept.score != newcomer.score)
    return kept.score > newcomer.score;
  return kept.ended_at <= newcomer.ended_at;
}

}  // namespace

bool MergeGame(ScoreTable& table, const KeptGame& game) {
  auto place = std::find_if(table.begin(), table.end(),
                            [&](const KeptGame& kept) { return !StaysAbove(kept, game); });
  if (place - table.begin() >= static_cast<std::ptrdiff_t>(kKeptGames))
    return false;
  table.insert(place, game);
  if (table.size() > kKeptGames)
    table.resize(kKeptGames);
  return true;
}

}  // namespace korvand::scores
