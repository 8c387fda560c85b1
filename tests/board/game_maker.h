// Distinct test games: a whole program run on the scripted host with random
// keys at random frames, each game ended by F1 or by its clock, recorded as
// the program records a run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/replay_file.h"

namespace korvand::board_test {

struct RandomRun {
  std::uint64_t seed = 1;
  int games = 1;
  int frames_per_second = 10;
  bool alt_keys = false;
  double quit_chance = 1.0 / 150;  // F1 at a frame: the mean game is this short
};

[[nodiscard]] platform::Replay PlayRandomRun(const RandomRun& run);
[[nodiscard]] std::string ReplayText(const platform::Replay& replay);

// A replay of tests/games by its name, e.g. "golden_two_games".
[[nodiscard]] std::string GoldenReplay(const std::string& name);

}  // namespace korvand::board_test
