// The replay file: a small versioned text format (docs/replay-format.md)
// holding the games of a run in order, each with what it starts from, its
// keys where the platform took them, and the digests it is checked by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/carried_state.h"
#include "platform/key_journal.h"

namespace korvand::platform {

// The format written; every one from 1 up to it is read and checked. The
// formats differ only in how a screen is digested.
inline constexpr int kReplayVersion = 2;

struct RecordedKey {
  KeyPosition position;
  Key key;
  friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

// One field of the game's own record as it stood when the game began; the
// game gives the names and the values (one word each), the file keeps them.
struct RecordedField {
  std::string name;
  std::string value;
  friend bool operator==(const RecordedField&, const RecordedField&) = default;
};

struct RecordedGame {
  int format = kReplayVersion;  // of the file, and so of its screen digests
  int frames_per_second = 10;
  bool alt_keys = false;
  int seconds = 0;  // the time of day's seconds, read to seed the game
  CarriedState carried;
  std::vector<RecordedField> fields;
  std::vector<RecordedKey> keys;
  std::vector<std::uint64_t> frame_digests;  // the screen as each frame began
  long frames = 0;  // the frames it lasted, where the digests are not kept (the compact form)
  std::uint64_t game_over_digest = 0;  // the screen at the game-over question
  long tones = 0;
  std::uint64_t tone_digest = 0;
  long score = 0;
  friend bool operator==(const RecordedGame&, const RecordedGame&) = default;
};

// The frames a game lasted, in either form.
[[nodiscard]] inline long RecordedFrames(const RecordedGame& game) {
  return game.frame_digests.empty() ? game.frames : static_cast<long>(game.frame_digests.size());
}

struct Replay {
  std::vector<RecordedGame> games;
  friend bool operator==(const Replay&, const Replay&) = default;
};

// In the format of its games, which share one (kReplayVersion where none).
[[nodiscard]] std::string WriteReplay(const Replay& replay);

enum class ReplayProblem { kNone, kNotAReplay, kNewerVersion, kTruncated, kDamaged };

struct ReplayReading {
  std::optional<Replay> replay;  // set when problem is kNone
  ReplayProblem problem = ReplayProblem::kNone;
  std::string detail;  // where and what, for the message
};

[[nodiscard]] ReplayReading ReadReplay(std::string_view text);

// One line for the player: "<name> is not a replay file", ...
[[nodiscard]] std::string DescribeProblem(const ReplayReading& reading, std::string_view name);

}  // namespace korvand::platform
