// PostgreSQL stopped and started again under load: 503s while it is down,
// every request answered, the server back by itself, no game acknowledged
// lost and none doubled.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/board/board_helpers.h"
#include "tests/postgres/pg_board_fixture.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

struct Fault {
  const char* what;
  bool (pg_test::PostgresCluster::*stop)();
};

TEST(Restart, PostgresDownDuringLoadCostsOnly503s) {
  for (const Fault& fault : {Fault{"a fast shut-down", &pg_test::PostgresCluster::Stop},
                             Fault{"a crash", &pg_test::PostgresCluster::Crash}}) {
    SCOPED_TRACE(fault.what);
    constexpr int kClients = 8;
    constexpr int kGames = 6;
    // One run more than the clients': the test's own, sent while PostgreSQL is down.
    const auto runs = MakeRuns(kClients + 1, kGames, 9'000);
    // Each request bounded: a statement or a connection waits 2 s at most.
    FreshBoard board({"--set", "submissions_per_minute=100000", "--set", "board_max_limit=1000",
                      "--set", "db_timeout_ms=2000"});
    ASSERT_TRUE(board.Start());
    std::mutex mutex;
    std::map<std::string, long> kept;
    std::vector<std::string> failures;
    std::atomic<int> unavailable{0};
    std::atomic<int> sent{0};
    std::vector<std::thread> clients = StartClients(kClients, [&](int c) {
      const std::string name = "restart " + std::to_string(c);
      const std::string run = ClientRun('e', c);
      std::string token;
      for (int g = 1; g <= kGames;) {
        const Reply reply = Submit(board.port(), RunSoFar(runs[c], g), name, token, run);
        ++sent;
        if (reply.status == 503) {
          ++unavailable;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          continue;
        }
        std::lock_guard lock(mutex);
        if (reply.status == 201) {
          const json answer = reply.Json();
          token = answer["token"];
          for (const json& game : answer["kept"])
            EXPECT_TRUE(kept.emplace(game["id"], game["score"]).second) << game["id"];
        } else if (reply.status != 409) {
          // 409: a 503 whose commit went through; the client counts it done.
          failures.push_back(std::to_string(reply.status) + " " + reply.body + reply.failure);
        }
        ++g;
      }
    });
    auto& cluster = SharedCluster();
    ASSERT_TRUE(WaitFor([&] { return sent > kClients; }, 120)) << "the clients never started";
    ASSERT_TRUE((cluster.*fault.stop)()) << cluster.error();
    // The clients may all be done before the fault takes effect on a busy
    // machine, so the test's own submission is what must meet the outage.
    const Reply while_down = Submit(board.port(), RunSoFar(runs[kClients], 1), "restart probe", "",
                                    ClientRun('e', kClients));
    EXPECT_EQ(while_down.status, 503) << while_down.body << while_down.failure;
    EXPECT_EQ(Call(board.port(), "GET", "/api/health").status, 503);
    ASSERT_TRUE(cluster.Start()) << cluster.error();
    EXPECT_TRUE(WaitFor([&] { return Call(board.port(), "GET", "/api/health").status == 200; }, 60))
        << "the server never came back to PostgreSQL";
    for (std::thread& client : clients)
      client.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures[0];
    std::printf("%s: %d 503s of %d requests\n", fault.what, unavailable.load(), sent.load());

    const Reply reply = Call(board.port(), "GET", "/api/board?limit=1000");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json entries = reply.Json()["entries"];
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kClients * kGames));
    std::set<std::string> listed;
    for (const json& entry : entries)
      EXPECT_TRUE(listed.insert(entry["id"]).second) << entry["id"] << " listed twice";
    for (const auto& [id, score] : kept)
      EXPECT_EQ(listed.count(id), 1u) << id << " got 201 and is not on the board";
  }
}

}  // namespace
}  // namespace korvand::board_test
