// A replay's text checked as a scores server checks it: each game's
// verdict, score and frames, the first frame that differs, a text that is
// no replay named, and the one wording of each outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run/replay_check.h"
#include "tests/app/run/golden_replays.h"

namespace korvand::run {
namespace {

using Verdict = GameCheck::Verdict;

// What one game's check must come to. A differing_frame of 0 means that no frame differed, so
// frames count from 1: a change to frame_digests[16] is told as frame 17.
struct Expected {
  Verdict verdict;
  long score, frames, recorded_score, recorded_frames, differing_frame;
  std::string line;
};

// The games run parallel to the check's own list and must not be empty, since the verdict of the
// last entry decides whether Damaged() is expected.
struct Case {
  const char* what;
  std::string text;
  std::vector<Expected> games;
};

// Changed() writes the altered record out again through WriteReplay, so each text still reads and
// the difference shows in a game's verdict, not in the problem. With digest 16 altered, the check
// reports 17 frames, not 594. With only the score altered, no frame differs, differing_frame stays
// 0, and the played 800 is set against the recorded 900.
TEST(ReplayCheck, EachGameComesOutWithItsVerdictScoreAndFrames) {
  const Case cases[] = {
      {"two games as recorded",
       GoldenGame("golden_two_games"),
       {{Verdict::kAsRecorded, 33800, 1494, 33800, 1494, 0,
         "game 1: score 33800 in 1494 frames: as recorded"},
        {Verdict::kAsRecorded, 2600, 230, 2600, 230, 0,
         "game 2: score 2600 in 230 frames: as recorded"}}},
      {"a frame's screen recorded otherwise",
       Changed("plain", [](platform::Replay& r) { r.games[0].frame_digests[16] ^= 1; }),
       {{Verdict::kDiffers, 0, 17, 800, 594, 17,
         "game 1: recorded score 800 in 594 frames: differs: frame 17 differs"}}},
      {"a score recorded otherwise",
       Changed("plain", [](platform::Replay& r) { r.games[0].score = 900; }),
       {{Verdict::kDiffers, 800, 594, 900, 594, 0,
         "game 1: recorded score 900 in 594 frames: differs: the score is 800, not 900"}}},
      {"a second game whose start names a trap the game has none for",
       Changed("golden_two_games",
               [](platform::Replay& r) { r.games[1].carried.keyboard.bound = 1 << 5; }),
       {{Verdict::kAsRecorded, 33800, 1494, 33800, 1494, 0,
         "game 1: score 33800 in 1494 frames: as recorded"},
        {Verdict::kDamaged, 0, 0, 2600, 230, 0,
         "the replay is damaged: game 2: its start cannot be set up"}}},
  };
  for (const Case& c : cases) {
    const ReplayCheck check = CheckReplayText(c.text, "x.replay");
    EXPECT_EQ(check.problem, "") << c.what;
    // The loop indexes both lists with the same i, so a difference in length has to end the test
    // here.
    ASSERT_EQ(check.games.size(), c.games.size()) << c.what;
    bool all_as_recorded = true;
    for (std::size_t i = 0; i < c.games.size(); ++i) {
      const GameCheck& game = check.games[i];
      const Expected& expected = c.games[i];
      EXPECT_EQ(game.verdict, expected.verdict) << c.what << ", game " << i + 1;
      EXPECT_EQ(game.score, expected.score) << c.what << ", game " << i + 1;
      EXPECT_EQ(game.frames, expected.frames) << c.what << ", game " << i + 1;
      EXPECT_EQ(game.recorded_score, expected.recorded_score) << c.what << ", game " << i + 1;
      EXPECT_EQ(game.recorded_frames, expected.recorded_frames) << c.what << ", game " << i + 1;
      EXPECT_EQ(game.differing_frame, expected.differing_frame) << c.what << ", game " << i + 1;
      EXPECT_EQ(OutcomeLine(i + 1, game), expected.line) << c.what;
      all_as_recorded = all_as_recorded && expected.verdict == Verdict::kAsRecorded;
    }
    EXPECT_EQ(check.AsRecorded(), all_as_recorded) << c.what;
    // Asking the last entry alone is enough because the damaged game stands last in its case; the
    // game before it keeps its own verdict.
    EXPECT_EQ(check.Damaged(), c.games.back().verdict == Verdict::kDamaged) << c.what;
  }
}

TEST(ReplayCheck, ATextThatIsNoReplayIsNamedInItsProblem) {
  const std::string good = GoldenGame("f1_in_explosion");
  // A file that cannot be opened gives an empty text, in which find would return npos and replace
  // would throw.
  ASSERT_FALSE(good.empty());
  std::string changed = good;
  // Both scores are ten characters long, so the text keeps its length while its checksum stays
  // that of the old score.
  changed.replace(changed.find("score 1000"), 10, "score 1100");
  const struct {
    std::string text;
    const char* problem;  // how the problem begins
  } cases[] = {
      {"{\"games\": []}\n", "upload.replay is not a replay file"},
      {good.substr(0, good.size() / 2), "upload.replay is truncated: "},
      {"korvand-replay 7\ngame\n", "upload.replay is a replay of a newer version (format 7;"},
      {changed, "upload.replay is damaged: game 1 does not match its checksum"},
  };
  for (const auto& c : cases) {
    const ReplayCheck check = CheckReplayText(c.text, "upload.replay");
    EXPECT_TRUE(check.problem.starts_with(c.problem)) << check.problem;
    EXPECT_TRUE(check.games.empty()) << c.problem;
    // A text that yields no games must not count as recorded merely because none of its games
    // differs.
    EXPECT_FALSE(check.AsRecorded()) << c.problem;
  }
}

}  // namespace
}  // namespace korvand::run
