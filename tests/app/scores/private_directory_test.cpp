// What another user, or a link planted in a shared state directory, can
// make of the hall of fame: the keeper keeps nothing, says once why, and
// never creates or writes a file outside the directory; a directory that
// is a link to one of the player's own is used as ever.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/scores/score_keeper.h"
#include "app/scores/scores_document.h"
#include "tests/app/scores/kept_games.h"
#include "tests/app/scores/scores_dir_fixture.h"

namespace korvand::scores {
namespace {

namespace fs = std::filesystem;

enum class Plant {
  kSymlinkedLock,
  kSymlinkedTable,
  kSymlinkedTemporaryName,
  kSymlinkedDirectoryOfYourOwn,
  kDirectoryWritableByAll,
  kDirectoryOfAnotherOwner,
};

struct Planted {
  const char* name;
  Plant plant;
  const char* reason;  // in the one message; nullptr when the game is kept
};

class PlantedInTheDirectory : public ScoresDirTest, public ::testing::WithParamInterface<Planted> {
 protected:
  // What the planter wants written: a file outside the directory.
  fs::path Victim() const { return scratch_.path() / "victim"; }
};

TEST_P(PlantedInTheDirectory, KeepsNothingAndSaysWhyOrKeepsWhatIsTheirOwn) {
  const Plant plant = GetParam().plant;
  if (plant == Plant::kDirectoryOfAnotherOwner && geteuid() != 0)
    GTEST_SKIP() << "a directory of another owner needs root to make (chown)";
  const std::string victim_text = "the planter's file\n";
  std::ofstream(Victim()) << victim_text;
  if (plant == Plant::kSymlinkedDirectoryOfYourOwn) {
    const fs::path own = scratch_.path() / "dotfiles" / "korvand";
    fs::create_directories(own);
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    fs::create_directories(Directory().parent_path());
    fs::create_directory_symlink(own, Directory());
  } else {
    fs::create_directories(Directory());
    ASSERT_EQ(chmod(Directory().c_str(), 0700), 0);
  }
  switch (plant) {
    case Plant::kSymlinkedLock:
      fs::create_symlink(scratch_.path() / "created-by-the-game", Directory() / "scores.lock");
      break;
    case Plant::kSymlinkedTable:
      fs::create_symlink(Victim(), Table());
      break;
    case Plant::kSymlinkedTemporaryName:
      fs::create_symlink(Victim(), Directory() / "scores.json.tmp-Ab12Cd");
      break;
    case Plant::kDirectoryWritableByAll:
      ASSERT_EQ(chmod(Directory().c_str(), 0777), 0);
      break;
    case Plant::kDirectoryOfAnotherOwner:
      ASSERT_EQ(chown(Directory().c_str(), 65534, 65534), 0);
      break;
    case Plant::kSymlinkedDirectoryOfYourOwn:
      break;
  }

  ScoreKeeper keeper(Directory());
  keeper.Offer(GameOf(700, "2026-12-24 15:30:00", "the player's game"));
  keeper.Finish();

  EXPECT_EQ(Contents(Victim()), victim_text) << "a file outside the directory was written";
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.path() / "created-by-the-game")))
      << "a file outside the directory was created";
  if (GetParam().reason == nullptr) {
    EXPECT_EQ(keeper.Messages(), std::vector<std::string>{});
    EXPECT_EQ(ReplaysOf(ReadBack().table), std::vector<std::string>{"the player's game"});
    return;
  }
  ASSERT_EQ(keeper.Messages().size(), 1u);
  EXPECT_TRUE(keeper.Messages()[0].starts_with("korvand: the score was not kept: "))
      << keeper.Messages()[0];
  EXPECT_NE(keeper.Messages()[0].find(GetParam().reason), std::string::npos)
      << keeper.Messages()[0];
  EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(Table())))
      << "a table was kept in a directory that is not the player's alone";
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedInTheDirectory,
    ::testing::Values(
        Planted{"SymlinkedLock", Plant::kSymlinkedLock, "scores.lock is not a regular file"},
        Planted{"SymlinkedTable", Plant::kSymlinkedTable, "scores.json is not a regular file"},
        Planted{"SymlinkedTemporaryName", Plant::kSymlinkedTemporaryName,
                "scores.json.tmp-Ab12Cd is not a regular file"},
        Planted{"SymlinkedDirectoryOfYourOwn", Plant::kSymlinkedDirectoryOfYourOwn, nullptr},
        Planted{"DirectoryWritableByAll", Plant::kDirectoryWritableByAll,
                "may be written by other users"},
        Planted{"DirectoryOfAnotherOwner", Plant::kDirectoryOfAnotherOwner,
                "belongs to another user"}),
    [](const auto& info) { return std::string(info.param.name); });

// --scores holds the directory to the same rules: nothing a link planted
// is printed as the table.
TEST_F(ScoresDirTest, ScoresAreNotPrintedFromALinkedTable) {
  fs::create_directories(Directory());
  ASSERT_EQ(chmod(Directory().c_str(), 0700), 0);
  const fs::path elsewhere = scratch_.path() / "elsewhere.json";
  std::ofstream(elsewhere) << DocumentText({GameOf(900)});
  fs::create_symlink(elsewhere, Table());
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(PrintScores(Directory(), out), 1);
  EXPECT_EQ(std::ftell(out), 0L) << "the linked table was printed";
  std::fclose(out);
}

}  // namespace
}  // namespace korvand::scores
