// Checking a replay given as text: every game played again on the scripted
// host's virtual clock, at full speed, and compared with its record frame
// by frame. Text in, outcome out, nothing shown: what `korvand --check`
// prints and what a scores server needs to accept a submitted game.
//
//   const run::ReplayCheck check = run::CheckReplayText(text, "upload.replay");
//   if (!check.problem.empty()) ...             // no replay: check.problem says why
//   for (const run::GameCheck& game : check.games)
//     game.verdict, game.score, game.frames, game.differing_frame
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay/replay_game.h"
#include "platform/replay_file.h"

namespace korvand::run {

// One game of a replay, played again.
struct GameCheck {
  enum class Verdict {
    kAsRecorded,  // every frame, the game-over screen, the score and the tones as recorded
    kDiffers,     // played, but not as recorded: `difference` says where first
    kDamaged,     // its start cannot be set up
  };
  Verdict verdict = Verdict::kAsRecorded;
  long score = 0;            // as played again, up to where it stopped
  long frames = 0;           // as played again
  long recorded_score = 0;   // as the replay says
  long recorded_frames = 0;  // as the replay says
  long differing_frame = 0;  // the first frame whose screen differs, or 0
  std::string difference;    // e.g. "frame 17 differs"; empty when as recorded
};

struct ReplayCheck {
  // Set when the text is no replay, e.g. "x.replay is damaged: ...";
  // then there are no games.
  std::string problem;
  // Each game in order, up to and with the first damaged one.
  std::vector<GameCheck> games;

  // Readable, with at least one game, and every game as recorded.
  [[nodiscard]] bool AsRecorded() const;
  // A game whose start cannot be set up.
  [[nodiscard]] bool Damaged() const;
};

// `name` names the text in `problem`: a file's name, "the replay of rank 2".
[[nodiscard]] ReplayCheck CheckReplayText(std::string_view text, std::string_view name);
[[nodiscard]] ReplayCheck CheckReplay(const platform::Replay& replay);

// What a game's replay came to, one wording for every program (without
// "korvand: "): "game 1: score 800 in 594 frames: as recorded",
// "game 1: recorded score 800 in 594 frames: differs: frame 17 differs",
// "the replay is damaged: game 1: its start cannot be set up".
[[nodiscard]] std::string OutcomeLine(std::size_t number, const GameCheck& game);

// The check of one game from what ReplayGame found.
[[nodiscard]] GameCheck CheckOf(const platform::RecordedGame& recorded,
                                const replay::ReplayOutcome& outcome);

}  // namespace korvand::run
