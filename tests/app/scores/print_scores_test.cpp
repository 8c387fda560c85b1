/*
 * Checks the listing of kept scores and the search for one game's replay by its rank, both against
 * table files put into the fixture's directory. PrintInto collects what PrintScores writes to its
 * stream, while complaints are captured from standard error; ReplayOfRank hands its complaint back
 * in a string instead. Both describe a damaged table in the same words. No ScoreKeeper runs here:
 * a test writes its table first, then reads it through the function under test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/scores/score_keeper.h"
#include "app/scores/scores_document.h"
#include "tests/app/scores/kept_games.h"
#include "tests/app/scores/scores_dir_fixture.h"

namespace korvand::scores {
namespace {

// What PrintScores writes on its stream, with its status.
struct Printed {
  // Neither of the statuses the tests expect, 0 and 1, so a result never filled in cannot pass.
  int status = -1;
  std::string out;
};

Printed PrintInto(const std::filesystem::path& directory) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  Printed printed;
  printed.status = PrintScores(directory, out);
  // The stream sets text and size for good only when it is flushed or closed, so it is closed
  // before they are read. The buffer then belongs to the caller, who frees it.
  std::fclose(out);
  printed.out.assign(text, size);
  std::free(text);
  return printed;
}

class PrintScoresTest : public ScoresDirTest {};

TEST_F(PrintScoresTest, ListsRankScoreDateFramesAndOptions) {
  KeptGame plain = GameOf(0, "2026-12-24 09:05:00");
  plain.frames = 48;
  plain.options = "";
  KeptGame best = GameOf(12500, "2026-12-23 21:00:59");
  best.options = "--alt-keys --fps 20";
  // The games go in best first, as ranks 1 to 3. The last has no options, and its line must end
  // right after the frames, with no trailing blanks.
  WriteTable(DocumentText({best, GameOf(3000), plain}));

  Printed printed = PrintInto(Directory());
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out,
            "Rank   Score  Ended                Frames  Options\n"
            "   1   12500  2026-12-23 21:00:59     594  --alt-keys --fps 20\n"
            "   2    3000  2026-12-24 15:30:00     594  --alt-keys\n"
            "   3       0  2026-12-24 09:05:00      48\n");
}

TEST_F(PrintScoresTest, SaysSoInOneLineWhenNoneAreKeptYet) {
  // A missing directory and one without a table give the same answer, and neither is a failure.
  // The missing one has to come first, since the second pass creates it.
  for (bool directory_exists : {false, true}) {
    if (directory_exists)
      std::filesystem::create_directories(Directory());
    Printed printed = PrintInto(Directory());
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, "No scores kept yet: play a game to the end to keep one.\n");
  }
}

TEST_F(PrintScoresTest, ADamagedTableIsToldOnStandardErrorAndLeftInPlace) {
  WriteTable("not a table");
  ::testing::internal::CaptureStderr();
  Printed printed = PrintInto(Directory());
  std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(error, "korvand: the scores file " + Table().string() +
                       " is damaged (it is not JSON, or is cut short); the next game kept will "
                       "set it aside and start a new table.\n");
  // Printing only reads: setting a damaged file aside is left to the next game kept.
  EXPECT_EQ(Contents(Table()), "not a table");
}

TEST_F(PrintScoresTest, AStreamThatCannotBeWrittenGivesAFailure) {
  WriteTable(DocumentText({GameOf(100)}));
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr)
    GTEST_SKIP() << "this system has no /dev/full";
  ::testing::internal::CaptureStderr();
  // Stdio may hold so short a listing in its buffer, where no write has failed yet. PrintScores
  // must find the error before it returns, since the stream is closed only afterwards.
  int status = PrintScores(Directory(), full);
  std::string error = ::testing::internal::GetCapturedStderr();
  std::fclose(full);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(error, "korvand: cannot print the scores: No space left on device\n");
}

struct RankCase {
  int kept;
  int rank;
  std::string error;  // empty: the replay is found
};

class ReplayOfRankTest : public ScoresDirTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(ReplayOfRankTest, FindsAKeptRankOrSaysWhichAreKept) {
  ScoreTable table;
  for (int i = 1; i <= GetParam().kept; ++i)
    MergeGame(table, GameOf(i * 100));
  // With no games no file is written, so the case of 0 kept meets a missing table, not an empty
  // one.
  if (GetParam().kept > 0)
    WriteTable(DocumentText(table));

  std::string error;
  std::optional<std::string> replay = ReplayOfRank(Directory(), GetParam().rank, error);
  if (GetParam().error.empty()) {
    ASSERT_TRUE(replay) << error;
    // Ranks count from 1 and the table from 0: rank 3 is table[2].
    EXPECT_EQ(*replay, table[static_cast<std::size_t>(GetParam().rank) - 1].replay);
  } else {
    EXPECT_FALSE(replay);
    EXPECT_EQ(error, GetParam().error);
  }
}

// Covers the first and last rank, a full table of ten, and ranks just past the end, zero and
// negative. The wording differs for several games, for one and for none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayOfRankTest,
    ::testing::Values(
        RankCase{3, 1, ""}, RankCase{3, 3, ""}, RankCase{10, 10, ""},
        RankCase{3, 4,
                 "korvand: there is no kept game of rank 4: ranks 1 to 3 are kept (korvand "
                 "--scores lists them)."},
        RankCase{3, 0,
                 "korvand: there is no kept game of rank 0: ranks 1 to 3 are kept (korvand "
                 "--scores lists them)."},
        RankCase{1, -2, "korvand: there is no kept game of rank -2: only rank 1 is kept."},
        RankCase{0, 1, "korvand: there is no kept game of rank 1: no scores are kept yet."}));

TEST_F(ScoresDirTest, ReplayOfRankInADamagedTableSaysItIsDamaged) {
  // Well-formed JSON, refused for its version alone. The message comes back without the newline
  // that PrintScores adds when it prints the same complaint.
  WriteTable(R"({"format": "korvand scores", "version": 3, "games": []})");
  std::string error;
  EXPECT_FALSE(ReplayOfRank(Directory(), 1, error));
  EXPECT_EQ(error, "korvand: the scores file " + Table().string() +
                       " is damaged (it was written by a newer version of korvand); the next "
                       "game kept will set it aside and start a new table.");
}

}  // namespace
}  // namespace korvand::scores
