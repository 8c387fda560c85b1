// One soak run: a whole program on the scripted host with random keys at
// random virtual times, every frame and every question checked. A run is
// fully decided by its seed, so a failing seed replays exactly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/time.h"
#include "tests/soak/key_mix.h"

namespace korvand::soak {

struct RunProfile {
  std::uint64_t seed = 0;
  KeyMix mix;
  double mean_gap_ms = 100;    // between keys of the random stream
  double burst_chance = 0.05;  // a stream key repeated 2 to 30 times
  double boundary_chance = 0;  // a key pressed at a step boundary itself
  bool gunner = false;         // fires whenever a torpedo would hit
  int games = 1;               // the run stops when the next game would start
  int frames_per_second = 10;
  bool alt_keys = false;
  platform::Micros time_of_day = 0;
  bool replay = false;  // records every game and replays it, each frame checked

  static RunProfile FromSeed(std::uint64_t seed);
  std::string Describe() const;
};

// What a run went through, for the failure report and for the soak's own
// check that it reaches what it claims to test.
struct RunStats {
  long frames = 0;
  int games_started = 0;
  int games_played = 0;  // with at least one frame
  int clock_endings = 0;
  int f1_endings = 0;
  int three_bonus_games = 0;
  long hits = 0;
  long torpedoes = 0;
  long keys = 0;
  long keys_in_explosions = 0;
  long keys_in_line_input = 0;
  long keys_at_boundaries = 0;
  int replays = 0;
  int exits = 0;  // the player declined another game
  int games_replayed = 0;

  RunStats& operator+=(const RunStats& other);
};

struct RunReport {
  std::string failure;  // the first broken rule, with where it broke; empty when all held
  RunStats stats;
};

RunReport SoakRun(const RunProfile& profile);

}  // namespace korvand::soak
