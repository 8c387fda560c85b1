// A submitted replay text checked as a whole run: read (the full or the
// compact form), bounded, every game re-simulated on the scripted host as
// `--check` does, and every start checked as one the program makes. The one
// place where the board meets the run library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvand::board {

struct CheckLimits {
  std::int64_t max_games = 100;
  std::int64_t max_frames = 1494;
  std::int64_t max_milliseconds = 10'000;
};

struct CheckedGame {
  long score = 0;   // as re-simulated
  long frames = 0;  // as re-simulated
  int frames_per_second = 10;
  std::string start_and_keys;  // what makes the game the same game: its digest's input
  std::string replay;          // the game alone, in the form it came in
};

enum class Verdict {
  kAccepted,
  kNotAReplay,     // 400
  kUnreadFormat,   // 422: a version or form this board does not read
  kTooManyGames,   // 413
  kTooManyFrames,  // 413
  kDiffers,        // 422: the re-simulation does not give what the replay records
  kNotMade,        // 422: a game's start is not one the program makes
  kTooSlow,        // 422: the re-simulation ran out of time
};

struct RunCheck {
  Verdict verdict = Verdict::kAccepted;
  std::string detail;  // for every verdict but kAccepted: where and what
  std::vector<CheckedGame> games;
};

// The replay format versions this board reads.
[[nodiscard]] std::vector<int> ReadableFormats();

[[nodiscard]] RunCheck CheckRun(std::string_view text, const CheckLimits& limits);

// The full form of one kept game's replay, with every frame's digest: the
// text itself when it is in the full form; when it is compact, the game
// played again (within `max_milliseconds`) and its frames' digests written
// in. Nothing when the text is not one game that plays as it records.
[[nodiscard]] std::optional<std::string> FullReplay(std::string_view text,
                                                    std::int64_t max_milliseconds);

}  // namespace korvand::board
