// The board killed at random moments under load, and its disk full: no game
// that got 201 is lost, none is kept by halves, and it recovers.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "tests/board/board_fixture.h"
#include "tests/board/game_maker.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

// Each run has this many games, so the last query of the test can tell a run kept in part by its
// count.
constexpr int kGamesARun = 3;

TEST(Faults, KilledTwentyTimesUnderLoadItLosesNoAcceptedGameAndKeepsNoHalf) {
  constexpr int kRounds = 20;
  constexpr int kRuns = 240;
  std::vector<std::string> runs(kRuns);
  {
    std::vector<std::thread> makers;
    for (int t = 0; t < 6; ++t)
      makers.emplace_back([&, t] {
        // Thread t fills t, t + 6, t + 12 and so on (thread 2: 2, 8, ... 236), so no two threads
        // write the same string and no lock is needed.
        for (int i = t; i < kRuns; i += 6)
          runs[static_cast<std::size_t>(i)] = ReplayText(
              PlayRandomRun({.seed = 90'000 + static_cast<std::uint64_t>(i), .games = kGamesARun}));
      });
    for (std::thread& maker : makers)
      maker.join();
  }
  // The limit is raised far above the 240 submissions, so that a refusal for sending too fast does
  // not end up in `unexpected`.
  FreshBoard board({"--set", "submissions_per_minute=100000"});
  std::mt19937_64 rng(4242);
  // Shared by all rounds: a run is sent once at most, and one cut off by a kill is not sent again.
  // When all 240 are handed out, the clients return at once and the rounds left only start and
  // kill the board.
  std::atomic<int> next{0};
  std::vector<std::string> accepted;    // every id that got 201
  std::vector<std::string> unexpected;  // answers but 201; a kill leaves some unanswered
  std::mutex mutex;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(board.Start());
    std::atomic<bool> killed{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c)
      clients.emplace_back([&] {
        while (!killed) {
          const int i = next++;
          if (i >= kRuns)
            return;
          // Each run its own id: after a kill, a run's games are all there or none.
          char run[33];
          // The id is i + 1 in hex, padded with zeros to 32 characters: run 15 ends in "10". The
          // 33rd byte holds the closing null.
          std::snprintf(run, sizeof run, "%032x", i + 1);
          const Reply reply = Submit(board.port(), runs[static_cast<std::size_t>(i)],
                                     "runner " + std::to_string(i), "", run);
          // Status 0 is a connection that failed or closed, as a kill makes happen; it says
          // nothing of whether the run was kept, so it goes in neither list.
          if (reply.status != 201 && reply.status != 0) {
            std::lock_guard lock(mutex);
            unexpected.push_back(std::to_string(reply.status) + " " + reply.body + reply.failure);
          }
          if (reply.status == 201) {
            std::lock_guard lock(mutex);
            const json answer = reply.Json();
            for (const json& game : answer["kept"])
              accepted.push_back(game["id"]);
          }
        }
      });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 300)(rng)));
    // Killed before the flag is set, so that the clients are still sending when the process dies.
    // The flag then ends their loops, and they are joined before the next round starts the board
    // again.
    board.process().Kill();
    killed = true;
    for (std::thread& client : clients)
      client.join();
  }
  ASSERT_TRUE(board.Start());
  EXPECT_FALSE(accepted.empty()) << "no submission was answered before a kill";
  // The message is built only when the check fails, so unexpected[0] exists whenever it is read.
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " not kept, the first: " << unexpected[0];
  for (const std::string& id : accepted) {
    const Reply reply = Call(board.port(), "GET", "/api/games/" + id);
    EXPECT_EQ(reply.status, 200) << id << " got 201, but is gone after the kills";
  }
  board.process().Stop();
  Database database(board.database());
  EXPECT_EQ(database.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_TRUE(database.Column("PRAGMA foreign_key_check").empty());
  // Lists the runs with a count other than three: one or two rows are a half, while a run lost
  // whole has no rows and is not listed.
  EXPECT_EQ(database.Count("SELECT COUNT(*) FROM (SELECT run FROM games GROUP BY run"
                           " HAVING COUNT(*) <> " +
                           std::to_string(kGamesARun) + ")"),
            0)
      << "a run is kept by halves";
}

// A tmpfs of its own, mounted for the test; needs root.
class SmallDisk {
 public:
  // A failed mount is told by reason_, which the test reads to skip and the destructor to know
  // that there is nothing to unmount.
  explicit SmallDisk(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directories(where_);
    if (mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=2m") != 0)
      reason_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (reason_.empty())
      umount2(where_.c_str(), MNT_DETACH);
  }
  const std::string& reason() const { return reason_; }

  // Writes a file until the disk says it is full.
  void Fill() {
    const int fd = open((where_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // A short write still counts as progress; the loop ends at the first that writes nothing or
    // fails. At 2 MiB the disk holds at most 512 of these blocks.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }
  void Empty() { std::filesystem::remove(where_ / "filler"); }

 private:
  std::filesystem::path where_;
  std::string reason_;
};

TEST(Faults, ADiskFullGets503ReadsGoOnAndWritesComeBackWithTheSpace) {
  if (geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  // The order of these objects matters: they go in reverse, so the board is killed first, then its
  // disk unmounted, then `dir` goes.
  test_support::ScratchDir dir;
  SmallDisk disk(dir.path() / "disk");
  if (!disk.reason().empty())
    GTEST_SKIP() << disk.reason();
  BoardProcess board((dir.path() / "disk" / "board.sqlite").string());
  ASSERT_TRUE(board.Start()) << board.error();
  const Reply first = Submit(board.port(), GoldenReplay("plain"), "Ann");
  ASSERT_EQ(first.status, 201) << first.body;
  const std::string token = first.Json()["token"];
  disk.Fill();
  const Reply full = Submit(board.port(), GoldenReplay("three_bonuses"), "Ann", token);
  EXPECT_EQ(full.status, 503) << full.body;
  EXPECT_EQ(full.Json().value("error", ""), "unavailable");
  const Reply read = Call(board.port(), "GET", "/api/board");
  EXPECT_EQ(read.status, 200) << read.body;
  // Still the first game alone: the submission refused with 503 left no entry.
  EXPECT_EQ(read.Json()["entries"].size(), 1u) << read.body;
  EXPECT_EQ(Call(board.port(), "GET", "/board/").status, 200);
  disk.Empty();
  // The same replay and token as the refused try, with no restart between, so a 201 shows that the
  // failure left nothing in the way.
  const Reply again = Submit(board.port(), GoldenReplay("three_bonuses"), "Ann", token);
  EXPECT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(Call(board.port(), "GET", "/api/board").Json()["entries"].size(), 2u);
  board.Stop();
  Database database((dir.path() / "disk" / "board.sqlite").string());
  EXPECT_EQ(database.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace korvand::board_test
