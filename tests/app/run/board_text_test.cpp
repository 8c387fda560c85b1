// The run so far as the page sends it to a board: the full form while it
// fits, then the compact form of the same games, their frames and scores
// kept.
#include <gtest/gtest.h>

#include <string>

#include "app/run/board_text.h"
#include "golden_replays.h"
#include "platform/replay_compact.h"

namespace korvand::run {
namespace {

TEST(BoardText, TheFullFormWhileItFitsThenTheCompactForm) {
  const platform::Replay golden = GoldenReplay("three_bonuses");
  ASSERT_EQ(golden.games.size(), 1u);
  const std::size_t one_game = platform::WriteReplay(golden).size();
  platform::Replay run;
  // As many games as the full form holds within the limit, then one more.
  while (platform::WriteReplay(run).size() + one_game <= kLargestFullRun)
    run.games.push_back(golden.games[0]);
  ASSERT_GT(run.games.size(), 1u);
  EXPECT_EQ(RunTextForBoard(run), platform::WriteReplay(run));

  run.games.push_back(golden.games[0]);
  ASSERT_GT(platform::WriteReplay(run).size(), kLargestFullRun);
  const std::string text = RunTextForBoard(run);
  EXPECT_EQ(text, platform::WriteCompactReplay(run));
  EXPECT_LT(text.size(), kLargestFullRun);
  const platform::ReplayReading read = platform::ReadReplay(text);
  ASSERT_TRUE(read.replay) << read.detail;
  ASSERT_EQ(read.replay->games.size(), run.games.size());
  for (const platform::RecordedGame& game : read.replay->games) {
    EXPECT_EQ(game.score, golden.games[0].score);
    EXPECT_EQ(platform::RecordedFrames(game), platform::RecordedFrames(golden.games[0]));
    EXPECT_TRUE(game.frame_digests.empty());
  }
}

}  // namespace
}  // namespace korvand::run
