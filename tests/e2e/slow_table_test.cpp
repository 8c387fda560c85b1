// A scores table that takes more than a second to read (hundreds of
// thousands of games, as only a hand could write them, within the size a
// table may have): the game-over screen is on the terminal before the table
// is read, and the game is kept all the same.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/end_to_end.h"
#include "tests/support/scratch_dir.h"

namespace korvand::e2e {
namespace {

namespace fs = std::filesystem;

ino_t InodeOf(const fs::path& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(EndToEnd, TheGameOverScreenComesBeforeASlowTableIsRead) {
  test_support::ScratchDir state;
  const fs::path directory = state.path() / "korvand";
  fs::create_directories(directory);
  ASSERT_EQ(chmod(directory.c_str(), 0700), 0);
  const fs::path table = directory / "scores.json";
  {
    // Every game below any real one, so the game played makes the table.
    std::ofstream out(table);
    out << R"({"format": "korvand scores", "version": 1, "games": [)";
    for (int i = 0; i < 800'000; ++i)
      out << (i == 0 ? "" : ", ")
          << R"({"score": -1, "ended_at": "2026-12-24 15:30:00", "frames": 1, )"
          << R"("options": "", "replay": "r"})";
    out << "]}\n";
  }
  const ino_t before = InodeOf(table);
  Launch({.arguments = {"--mute"}, .environment = {"XDG_STATE_HOME=" + state.path().string()}});
  ASSERT_TRUE(GoToPlayfield()) << pane().Capture().Text();
  pane().Keys({"F1"});
  ASSERT_TRUE(Shows(ShowsGameOver)) << pane().Capture().Text();
  EXPECT_EQ(InodeOf(table), before) << "the table was read and replaced before the screen showed";
  pane().Type("n");
  pane().Keys({"Enter"});
  ASSERT_TRUE(game().Ended(std::chrono::seconds(60))) << pane().Capture().Text();
  EXPECT_EQ(game().status(), 0);
  EXPECT_TRUE(game().StandardErrorLines().empty());
  EXPECT_NE(InodeOf(table), before) << "the game was not kept";
  EXPECT_LT(fs::file_size(table), 4096u) << "the table was not cut to the ten best";
}

}  // namespace
}  // namespace korvand::e2e
