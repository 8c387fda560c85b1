// The soak: many whole runs with random keys, each checked after every
// frame and at every question. KORVAND_SOAK_RUNS sets how many runs,
// KORVAND_SOAK_SEED the seed of the first (run i uses seed + i), so a
// failing run replays alone with its own seed and a count of 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/soak/soak_run.h"

namespace korvand::soak {
namespace {

constexpr std::uint64_t kCiSeed = 20'240'601;
constexpr long kCiRuns = 300;
constexpr int kFailuresShown = 5;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST(Soak, WholeRunsWithRandomKeysKeepEveryRule) {
  const std::uint64_t first_seed = FromEnvironment("KORVAND_SOAK_SEED", kCiSeed);
  const long runs = static_cast<long>(FromEnvironment("KORVAND_SOAK_RUNS", kCiRuns));
  // KORVAND_SOAK_REPLAY=1: every game is also recorded and replayed exactly.
  const bool replay = FromEnvironment("KORVAND_SOAK_REPLAY", 0) == 1;
  RunStats total;
  int failures = 0;
  for (long i = 0; i < runs && failures < kFailuresShown; ++i) {
    RunProfile profile = RunProfile::FromSeed(first_seed + i);
    profile.replay = replay;
    const RunReport report = SoakRun(profile);
    total += report.stats;
    if (!report.failure.empty()) {
      ++failures;
      ADD_FAILURE() << "soak run with seed " << profile.seed << " (" << profile.Describe()
                    << "):\n  " << report.failure
                    << "\n  replay it: KORVAND_SOAK_SEED=" << profile.seed
                    << " KORVAND_SOAK_RUNS=1 make soak";
    }
  }
  std::cout << "soak: " << runs << " runs from seed " << first_seed << ": " << total.games_started
            << " games started, " << total.games_played << " played, " << total.frames
            << " frames, " << total.hits << " hits, " << total.torpedoes << " torpedoes, "
            << total.clock_endings << " clock endings, " << total.f1_endings << " F1 endings, "
            << total.three_bonus_games << " games with three bonuses, " << total.replays
            << " replays, " << total.exits << " exits, " << total.games_replayed
            << " games recorded and replayed exactly, " << total.keys << " keys ("
            << total.keys_in_explosions << " in explosions, " << total.keys_in_line_input
            << " in line input, " << total.keys_at_boundaries << " at boundaries)\n";

  // A soak that never reaches a rule cannot break it: many runs must cover
  // every way a game ends and every place a key can land.
  if (runs >= 100 && failures == 0) {
    EXPECT_GT(total.clock_endings, 0);
    EXPECT_GT(total.f1_endings, 0);
    EXPECT_GT(total.three_bonus_games, 0);
    EXPECT_GT(total.replays, 0);
    EXPECT_GT(total.exits, 0);
    EXPECT_GT(total.keys_in_explosions, 0);
    EXPECT_GT(total.keys_in_line_input, 0);
    EXPECT_GT(total.keys_at_boundaries, 0);
  }
}

}  // namespace
}  // namespace korvand::soak
