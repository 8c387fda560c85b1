// Twenty games ending at the same moment, each in a process of its own as
// twenty players' would be: every one is weighed against the others, so
// the table ends as the ten best of all twenty, and none is lost to a
// writer that read the table before another's rename.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/scores/score_keeper.h"
#include "tests/app/scores/kept_games.h"
#include "tests/app/scores/scores_dir_fixture.h"

namespace korvand::scores {
namespace {

constexpr int kGames = 20;

// Starts one process per score, all held at a gate until every one
// exists, then let go together; each offers its game and finishes as the
// program does. True when every process ended with nothing to say.
bool PlayAtOnce(const std::filesystem::path& directory, const std::vector<int>& scores) {
  int gate[2];
  if (pipe(gate) != 0)
    return false;
  std::vector<pid_t> players;
  for (int score : scores) {
    pid_t child = fork();
    if (child == 0) {
      close(gate[1]);
      char byte;
      // The gate opens at end of file, once the parent has closed its end.
      if (read(gate[0], &byte, 1) != 0)
        _exit(2);
      ScoreKeeper keeper(directory);
      keeper.Offer(GameOf(score, "2026-12-24 15:30:00", "player " + std::to_string(score)));
      keeper.Finish();
      _exit(keeper.Messages().empty() ? 0 : 1);
    }
    if (child > 0)
      players.push_back(child);
  }
  close(gate[0]);
  close(gate[1]);
  bool quiet = players.size() == scores.size();
  for (pid_t player : players) {
    int status = 0;
    waitpid(player, &status, 0);
    quiet = quiet && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return quiet;
}

class ConcurrentGames : public ScoresDirTest {};

TEST_F(ConcurrentGames, TwentyEndingTogetherLeaveTheTenBestOfAll) {
  // Scores in no order, so the best are not simply the last to start.
  std::vector<int> scores;
  for (int i = 0; i < kGames; ++i)
    scores.push_back(((i * 7) % kGames + 1) * 100);
  ASSERT_TRUE(PlayAtOnce(Directory(), scores)) << "a player was not kept";

  TableRead table = ReadBack();
  ASSERT_EQ(table.state, TableRead::State::kRead) << table.problem;
  EXPECT_EQ(ScoresOf(table.table),
            (std::vector<int>{2000, 1900, 1800, 1700, 1600, 1500, 1400, 1300, 1200, 1100}));
  for (const KeptGame& game : table.table)
    EXPECT_EQ(game.replay, "player " + std::to_string(game.score));
  EXPECT_EQ(Names(), std::vector<std::string>{"scores.json"});
}

TEST_F(ConcurrentGames, TenEndingTogetherAreAllKept) {
  // All ten fit in the table, so a game lost to another's write shows.
  std::vector<int> scores(10, 500);
  for (int i = 0; i < 10; ++i)
    scores[static_cast<std::size_t>(i)] += i;
  ASSERT_TRUE(PlayAtOnce(Directory(), scores));
  std::vector<int> kept = ScoresOf(ReadBack().table);
  std::sort(scores.rbegin(), scores.rend());
  EXPECT_EQ(kept, scores);
}

}  // namespace
}  // namespace korvand::scores
