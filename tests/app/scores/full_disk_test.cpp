// A full disk and a read-only file system, made for real: a small tmpfs
// mounted in a child process's own mount namespace, so it vanishes with
// the child whatever happens. It needs root (or the right to make mount
// namespaces); elsewhere these tests are skipped, saying so.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/scores/atomic_file.h"
#include "app/scores/score_keeper.h"
#include "tests/app/scores/kept_games.h"
#include "tests/app/scores/scores_dir_fixture.h"

namespace korvand::scores {
namespace {

namespace fs = std::filesystem;

constexpr int kCannotMount = 77;

TEST(WriteAndSync, ReportsAFullDevice) {
  int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    GTEST_SKIP() << "this system has no /dev/full";
  std::string why;
  EXPECT_FALSE(WriteAndSync(fd, std::string(100000, 'x'), why));
  EXPECT_EQ(why, "No space left on device");
  close(fd);
}

class SmallFileSystem : public ScoresDirTest {
 protected:
  fs::path Mount() const { return scratch_.path() / "small"; }
  fs::path Report() const { return scratch_.path() / "report"; }

  // Runs `body` in a child with a tmpfs of `kilobytes` on Mount(); what the
  // body writes to its report comes back. Skips when no tmpfs can be made.
  std::string InSmallTmpfs(int kilobytes, const std::function<void(std::ostream&)>& body) {
    fs::create_directories(Mount());
    pid_t child = fork();
    if (child == 0) {
      std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
          mount("tmpfs", Mount().c_str(), "tmpfs", 0, options.c_str()) != 0)
        _exit(kCannotMount);
      std::ofstream report(Report());
      body(report);
      report.close();
      _exit(report ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) {
      skipped_ = true;
      return "";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return Contents(Report());
  }

  // What a test asks of the keeper in the child: its messages, the games
  // in the table and the files beside it.
  static void Describe(std::ostream& report, const ScoreKeeper& keeper, const fs::path& directory) {
    for (const std::string& message : keeper.Messages())
      report << "message: " << message << "\n";
    for (const KeptGame& game : ReadTable(directory / "scores.json").table)
      report << "kept: " << game.score << "\n";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      report << "file: " << name << "\n";
  }

  bool skipped_ = false;
};

TEST_F(SmallFileSystem, AFullDiskKeepsTheOldTableAndSaysOnceTheScoreWasNotKept) {
  fs::path directory = Mount() / "korvand";
  std::string report = InSmallTmpfs(64, [&](std::ostream& out) {
    ScoreKeeper keeper(directory);
    keeper.Offer(GameOf(100));
    // Fill what is left, then offer a game too large for what remains.
    std::ofstream filler(Mount() / "filler", std::ios::binary);
    std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
      filler.flush();
    keeper.Offer(GameOf(900, "2026-12-24 15:30:00", std::string(20000, 'r')));
    keeper.Offer(GameOf(800, "2026-12-24 15:31:00", std::string(20000, 'r')));
    keeper.Finish();
    Describe(out, keeper, directory);
  });
  if (skipped_)
    GTEST_SKIP() << "no tmpfs can be mounted here (it needs root in a mount namespace)";
  EXPECT_EQ(report, "message: korvand: 2 scores were not kept: cannot write " + directory.string() +
                        ": No space left on device.\n"
                        "kept: 100\n"
                        "file: scores.json\n"
                        "file: scores.lock\n");
}

TEST_F(SmallFileSystem, AReadOnlyFileSystemKeepsTheOldTableAndSaysOnceTheScoreWasNotKept) {
  fs::path directory = Mount() / "korvand";
  std::string report = InSmallTmpfs(256, [&](std::ostream& out) {
    {
      ScoreKeeper first_run(directory);
      first_run.Offer(GameOf(100));
      first_run.Finish();
    }
    if (mount(nullptr, Mount().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      out << "cannot remount read-only\n";
      return;
    }
    ScoreKeeper keeper(directory);
    keeper.Offer(GameOf(900));
    keeper.Finish();
    Describe(out, keeper, directory);
  });
  if (skipped_)
    GTEST_SKIP() << "no tmpfs can be mounted here (it needs root in a mount namespace)";
  EXPECT_EQ(report, "message: korvand: the score was not kept: cannot open " +
                        (directory / "scores.lock").string() +
                        ": Read-only file system.\n"
                        "kept: 100\n"
                        "file: scores.json\n"
                        "file: scores.lock\n");
}

}  // namespace
}  // namespace korvand::scores
