// Games to keep, made up for the tests: each names its score and end time,
// and its replay says which game it was, so a test can tell them apart.
#pragma once

#include <string>
#include <vector>

#include "app/scores/kept_game.h"

namespace korvand::scores {

inline KeptGame GameOf(int score, const std::string& ended_at = "2026-12-24 15:30:00",
                       const std::string& replay = "") {
  KeptGame game;
  game.score = score;
  game.frames = 594;
  game.ended_at = ended_at;
  game.options = "--alt-keys";
  game.replay = replay.empty() ? "game scoring " + std::to_string(score) + "\n" : replay;
  return game;
}

inline std::vector<std::string> ReplaysOf(const std::vector<KeptGame>& table) {
  std::vector<std::string> replays;
  for (const KeptGame& game : table)
    replays.push_back(game.replay);
  return replays;
}

inline std::vector<int> ScoresOf(const std::vector<KeptGame>& table) {
  std::vector<int> scores;
  for (const KeptGame& game : table)
    scores.push_back(game.score);
  return scores;
}

}  // namespace korvand::scores
