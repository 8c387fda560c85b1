/*
 * Runs a ScoreKeeper against a real directory on disk and checks what it leaves there and what it
 * says. A test sets the scene first (a damaged table, a held lock, an odd file under the table's
 * name), offers games, calls Finish, and then reads the directory back through the fixture. The
 * replay string often serves only as a label that tells which game was kept. Messages are compared
 * as whole strings, so a change of wording in the keeper shows up here.
 */
#include "app/scores/score_keeper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/scores/scores_document.h"
#include "tests/app/scores/kept_games.h"
#include "tests/app/scores/scores_dir_fixture.h"

namespace korvand::scores {
namespace {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;
using Replays = std::vector<std::string>;

// Holds the table's lock as another game finishing would.
class OtherGameHoldingTheLock {
 public:
  // flock locks belong to the open file description, not to the process, so this separate open
  // conflicts with the keeper's own one even though both run in the same test process. The
  // directory is made first because O_CREAT makes the file but not its parents.
  explicit OtherGameHoldingTheLock(const fs::path& directory) {
    fs::create_directories(directory);
    fd_ = open((directory / "scores.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherGameHoldingTheLock() { Release(); }
  // Closing the descriptor gives up the lock, as no other descriptor shares it. Setting fd_ to -1
  // lets the destructor call this again without closing a number that may since belong to another
  // file.
  void Release() {
    if (fd_ >= 0)
      close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The mask drops the file type bits but keeps setuid, setgid and sticky, so a comparison with 0700
// also fails on a stray special bit.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class ScoreKeeperTest : public ScoresDirTest {};

TEST_F(ScoreKeeperTest, KeepsAGameInPrivateDirectoriesMadeForIt) {
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(0, "2026-12-24 15:30:00", "a game of no score"));
  keeper.Finish();

  EXPECT_EQ(keeper.Messages(), Messages{});
  TableRead table = ReadBack();
  ASSERT_EQ(table.state, TableRead::State::kRead) << table.problem;
  EXPECT_EQ(ReplaysOf(table.table), Replays{"a game of no score"});
  // Neither level of the directory exists before the Offer, so the keeper makes both, and both
  // must be closed to other users.
  EXPECT_EQ(ModeOf(Directory().parent_path()), 0700u);
  EXPECT_EQ(ModeOf(Directory()), 0700u);
  EXPECT_EQ(ModeOf(Table()), 0600u);
}

// Eight games in the first run and four in the second make twelve; ten fit, so the 0 and the 50
// fall off. The inner scope destroys the first keeper before the second starts, which leaves the
// file as the only link between them.
TEST_F(ScoreKeeperTest, KeepsTheTenBestOverSeveralRuns) {
  {
    ScoreKeeper first_run(Directory());
    for (int score : {500, 1200, 300, 800, 100, 900, 0, 700})
      first_run.Offer(GameOf(score));
    first_run.Finish();
    EXPECT_EQ(first_run.Messages(), Messages{});
  }
  ScoreKeeper second_run(Directory());
  for (int score : {1000, 200, 600, 50})
    second_run.Offer(GameOf(score));
  second_run.Finish();
  EXPECT_EQ(second_run.Messages(), Messages{});
  EXPECT_EQ(ScoresOf(ReadBack().table),
            (std::vector<int>{1200, 1000, 900, 800, 700, 600, 500, 300, 200, 100}));
}

TEST_F(ScoreKeeperTest, AGameThatMissesTheTableLeavesTheFileAsItWas) {
  ScoreKeeper keeper(Directory());
  for (int score = 1; score <= 10; ++score)
    keeper.Offer(GameOf(score * 1000));
  // Ten games from 1000 to 10000 have filled the table by now, so the coming score of 10 ranks
  // below them all.
  struct stat before {};
  ASSERT_EQ(stat(Table().c_str(), &before), 0);
  keeper.Offer(GameOf(10));
  keeper.Finish();
  struct stat after {};
  ASSERT_EQ(stat(Table().c_str(), &after), 0);
  // Replacing the table by renaming a new file over it would give the name another inode, so an
  // equal inode shows that no such write took place.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the table was written again for nothing";
  EXPECT_EQ(keeper.Messages(), Messages{});
}

TEST_F(ScoreKeeperTest, ABusyLockKeepsTheGamePendingUntilTheEnd) {
  OtherGameHoldingTheLock other(Directory());
  ScoreKeeper keeper(Directory(), LockWaits{std::chrono::milliseconds{5}, std::chrono::seconds{5}});
  keeper.Offer(GameOf(4000, "2026-12-24 15:30:00", "waited"));
  // Offer has returned while the lock is still held and no table exists, so the game now lives
  // only in the keeper. Finish has to write it once the lock is free.
  EXPECT_EQ(ReadBack().state, TableRead::State::kMissing);

  other.Release();
  keeper.Finish();
  EXPECT_EQ(ReplaysOf(ReadBack().table), Replays{"waited"});
  EXPECT_EQ(keeper.Messages(), Messages{});
}

// Both games are lost together, so one message carries their count, and the old table must stay
// the same byte for byte.
TEST_F(ScoreKeeperTest, ALockHeldPastTheEndLosesTheGamesWithOneMessage) {
  WriteTable(DocumentText({GameOf(100, "2026-12-20 10:00:00", "kept before")}));
  std::string before = Contents(Table());
  OtherGameHoldingTheLock other(Directory());
  ScoreKeeper keeper(Directory(),
                     LockWaits{std::chrono::milliseconds{1}, std::chrono::milliseconds{20}});
  keeper.Offer(GameOf(4000));
  keeper.Offer(GameOf(5000));
  keeper.Finish();

  EXPECT_EQ(keeper.Messages(), Messages{"korvand: 2 scores were not kept: another game held " +
                                        (Directory() / "scores.lock").string() + " too long."});
  EXPECT_EQ(Contents(Table()), before);
}

// One damaged text with the reason the message must give in brackets. The name becomes part of the
// test's name, so it may hold no spaces or punctuation.
struct DamagedTable {
  const char* name;
  std::string text;
  const char* problem;
};

class ADamagedTable : public ScoresDirTest, public ::testing::WithParamInterface<DamagedTable> {};

TEST_P(ADamagedTable, IsSetAsideWhole_WithOneMessage_AndANewTableIsStarted) {
  WriteTable(GetParam().text);
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(700, "2026-12-24 15:30:00", "after the damage"));
  keeper.Finish();

  EXPECT_EQ(ReplaysOf(ReadBack().table), Replays{"after the damage"});
  std::vector<std::string> names = Names();
  // Names leaves out the lock file, so two entries remain. "scores.json" is a prefix of the other
  // name and therefore sorts first.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "scores.json");
  const std::string& aside = names[1];
  // The rest of this name is not known beforehand, so only its start is checked and the expected
  // message takes the full name from the listing.
  EXPECT_TRUE(aside.starts_with("scores.json.damaged-20")) << aside;
  EXPECT_EQ(Contents(Directory() / aside), GetParam().text);
  EXPECT_EQ(keeper.Messages(),
            Messages{"korvand: the scores file " + Table().string() + " was damaged (" +
                     GetParam().problem + "); it is kept as " + (Directory() / aside).string() +
                     " and a new table is started."});
}

const std::string kTable = DocumentText({GameOf(9000), GameOf(3000)});

INSTANTIATE_TEST_SUITE_P(
    Cases, ADamagedTable,
    ::testing::Values(
        DamagedTable{"NotJson", "9000 2026-12-24\n", "it is not JSON, or is cut short"},
        DamagedTable{"Truncated", kTable.substr(0, kTable.size() - 20),
                     "it is not JSON, or is cut short"},
        DamagedTable{"Empty", "", "it is not JSON, or is cut short"},
        DamagedTable{"WrongShape", R"({"format": "korvand scores", "version": 1, "games": 9})",
                     "it has no list of games"},
        DamagedTable{"Newer", R"({"format": "korvand scores", "version": 7, "games": []})",
                     "it was written by a newer version of korvand"}),
    [](const ::testing::TestParamInfo<DamagedTable>& info) { return info.param.name; });

// The second WriteTable overwrites the new table that the first Offer started. If the second
// set-aside took the name of the first, one of the two texts would be lost. The contents are
// sorted so that the test does not depend on how the names are ordered.
TEST_F(ScoreKeeperTest, TablesDamagedTwiceInOneSecondAreBothKept) {
  ScoreKeeper keeper(Directory());
  WriteTable("first damage");
  keeper.Offer(GameOf(1));
  WriteTable("second damage");
  keeper.Offer(GameOf(2));
  keeper.Finish();

  std::vector<std::string> asides;
  for (const std::string& name : Names())
    if (name.starts_with("scores.json.damaged-"))
      asides.push_back(Contents(Directory() / name));
  std::sort(asides.begin(), asides.end());
  EXPECT_EQ(asides, (std::vector<std::string>{"first damage", "second damage"}));
  EXPECT_EQ(keeper.Messages().size(), 2u);
}

// Nothing but regular files may stand in the directory: a FIFO is never
// opened for the table, never waited for, and nothing is kept beside it.
TEST_F(ScoreKeeperTest, APipeInTheTablesPlaceIsNotWaitedForAndKeepsNothing) {
  fs::create_directories(Directory());
  // Opening a FIFO for reading blocks until a writer comes, and none does here, so a keeper that
  // simply opened it would hang the test.
  ASSERT_EQ(mkfifo(Table().c_str(), 0600), 0);
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(100, "2026-12-24 15:30:00", "kept"));
  keeper.Finish();
  EXPECT_TRUE(fs::is_fifo(Table()));
  EXPECT_EQ(Names(), std::vector<std::string>{"scores.json"});
  EXPECT_EQ(keeper.Messages(), Messages{"korvand: the score was not kept: " + Table().string() +
                                        " is not a regular file."});
}

TEST_F(ScoreKeeperTest, AKilledWritersTemporaryFileDoesNoHarmAndIsCleared) {
  WriteTable(DocumentText({GameOf(800, "2026-12-20 10:00:00", "kept before")}));
  // What a writer killed before its rename leaves: part of a table.
  std::ofstream(Directory() / "scores.json.tmp-Ab12Cd") << kTable.substr(0, 40);
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(900, "2026-12-24 15:30:00", "new"));
  keeper.Finish();

  EXPECT_EQ(ReplaysOf(ReadBack().table), (Replays{"new", "kept before"}));
  EXPECT_EQ(Names(), std::vector<std::string>{"scores.json"});
  EXPECT_EQ(keeper.Messages(), Messages{});
}

// A regular file named "state" stands where the parent directory belongs, so nothing can be made
// beneath it. The message names that path, not the one below it.
TEST_F(ScoreKeeperTest, ADirectoryThatCannotBeMadeLosesTheScoresWithOneMessage) {
  fs::create_directories(Directory().parent_path().parent_path());
  std::ofstream(Directory().parent_path()) << "a file where the state directory would be";
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(100));
  keeper.Offer(GameOf(200));
  keeper.Finish();
  EXPECT_EQ(keeper.Messages(), Messages{"korvand: 2 scores were not kept: cannot use " +
                                        Directory().parent_path().string() + ": Not a directory."});
}

// Unlike a damaged table, a directory under the table's name is not renamed away. With one game
// lost the message says "the score was", where two give "2 scores were".
TEST_F(ScoreKeeperTest, ATableThatCannotBeReadIsNeitherReplacedNorSetAside) {
  fs::create_directories(Table());
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(100));
  keeper.Finish();
  EXPECT_EQ(keeper.Messages(), Messages{"korvand: the score was not kept: " + Table().string() +
                                        " is not a regular file."});
  EXPECT_TRUE(fs::is_directory(Table()));
  EXPECT_EQ(Names(), std::vector<std::string>{"scores.json"});
}

TEST_F(ScoreKeeperTest, AGameWhoseReplayIsNotTextIsLeftOutAndSaidSo) {
  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(100, "2026-12-24 15:30:00", "text"));
  // The byte 0xff cannot occur in UTF-8. With 900 points this game would have ranked first, so its
  // absence comes from the text and not from its score.
  keeper.Offer(GameOf(900, "2026-12-24 15:31:00", "not \xff text"));
  keeper.Finish();
  EXPECT_EQ(ReplaysOf(ReadBack().table), Replays{"text"});
  EXPECT_EQ(keeper.Messages(),
            Messages{"korvand: a game was not kept: its replay is not UTF-8 text."});
}

TEST_F(ScoreKeeperTest, EveryMessageWaitsForTheEndAndComesOnce) {
  ScoreKeeper keeper(Directory());
  fs::create_directories(Table());
  keeper.Offer(GameOf(100));
  EXPECT_EQ(keeper.Messages(), Messages{});
  keeper.Finish();
  // A second Finish must not report the same loss again.
  keeper.Finish();
  EXPECT_EQ(keeper.Messages().size(), 1u);
}

}  // namespace
}  // namespace korvand::scores
