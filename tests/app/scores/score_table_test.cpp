/*
 * Feeds games to MergeGame one at a time and checks the table's order and its limit. ReplaysOf and
 * ScoresOf turn the table into plain lists, so one comparison covers both which games are kept and
 * in what order.
 */
#include "app/scores/score_table.h"

#include <gtest/gtest.h>

#include "tests/app/scores/kept_games.h"

namespace korvand::scores {
namespace {

using Replays = std::vector<std::string>;
using Scores = std::vector<int>;

TEST(ScoreTable, RanksByScoreAndATieGoesToTheGameThatEndedFirst) {
  ScoreTable table;
  MergeGame(table, GameOf(3000, "2026-12-24 15:00:00", "late tie"));
  MergeGame(table, GameOf(9000, "2026-12-24 16:00:00", "best"));
  MergeGame(table, GameOf(3000, "2026-12-23 09:00:00", "early tie"));
  MergeGame(table, GameOf(0, "2026-12-20 09:00:00", "nothing"));
  EXPECT_EQ(ReplaysOf(table), (Replays{"best", "early tie", "late tie", "nothing"}));
}

TEST(ScoreTable, AGameEqualInScoreAndSecondStaysBelowTheOneAlreadyKept) {
  ScoreTable table;
  MergeGame(table, GameOf(500, "2026-12-24 15:30:00", "first kept"));
  // Same score and same second, so only the order of merging can decide: the newcomer must not
  // pass the game already there.
  MergeGame(table, GameOf(500, "2026-12-24 15:30:00", "second kept"));
  EXPECT_EQ(ReplaysOf(table), (Replays{"first kept", "second kept"}));
}

TEST(ScoreTable, KeepsTheTenBestAndSaysWhetherAGameMadeIt) {
  ScoreTable table;
  for (int score = 100; score <= 1000; score += 100)
    EXPECT_TRUE(MergeGame(table, GameOf(score)));
  // Equal to the tenth but later: below it, so out.
  EXPECT_FALSE(MergeGame(table, GameOf(100, "2026-12-25 00:00:00")));
  // 150 beats the tenth, 100, which drops out, so the table stays at ten and now ends in 150.
  EXPECT_TRUE(MergeGame(table, GameOf(150)));
  EXPECT_EQ(ScoresOf(table), (Scores{1000, 900, 800, 700, 600, 500, 400, 300, 200, 150}));
  // Equal to the tenth and earlier: it takes the place.
  EXPECT_TRUE(MergeGame(table, GameOf(150, "2026-12-01 00:00:00", "earlier 150")));
  EXPECT_EQ(table.size(), kKeptGames);
  EXPECT_EQ(table.back().replay, "earlier 150");
}

}  // namespace
}  // namespace korvand::scores
