// Plays a recorded game again on any host, from the state it started in,
// with its keys where they were taken, and compares every frame's screen,
// the game-over screen and the tones with the record (from the compact
// form, which keeps no frame digests, the number of frames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/replay_file.h"

namespace korvand::replay {

struct ReplayOptions {
  bool stop_at_difference = true;  // false: play on to the end, as a show
  platform::Micros linger = 0;     // how long the game-over screen stays
  // Each frame's screen digest kept in the outcome, as the full form
  // records them: what makes a full replay of a compact one.
  bool keep_frame_digests = false;
};

// How long a replay shown to the player leaves each game-over screen up.
inline constexpr platform::Micros kShownGameOverLingers = 3 * platform::kMicrosPerSecond;

struct ReplayOutcome {
  bool usable = true;        // false: the record's start cannot be set up
  bool matched = true;       // every digest as recorded
  std::string difference;    // the first, e.g. "frame 17 differs"
  long differing_frame = 0;  // when the first difference is a frame's screen
  long frames = 0;
  long score = 0;
  std::vector<std::uint64_t> frame_digests;  // with keep_frame_digests, each frame's as played
};

// Throws what the host throws to end the program (ProgramEnd).
ReplayOutcome ReplayGame(platform::Host& host, const platform::RecordedGame& game,
                         const ReplayOptions& options = {});

}  // namespace korvand::replay
