// The ten best games in rank order: a higher score first, and of two equal
// scores the game that ended first, so a later game must beat a score to
// take its place.
#pragma once

#include <cstddef>
#include <vector>

#include "app/scores/kept_game.h"

namespace korvand::scores {

inline constexpr std::size_t kKeptGames = 10;

using ScoreTable = std::vector<KeptGame>;

// Puts the game in its rank and drops what falls below the tenth; whether
// the game made the table.
bool MergeGame(ScoreTable& table, const KeptGame& game);

}  // namespace korvand::scores
