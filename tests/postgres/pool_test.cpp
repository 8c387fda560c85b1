// Each server opens at most db_connections to PostgreSQL, however many
// requests come at once: the sum over the servers is the operator's to
// keep under max_connections.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/board/board_helpers.h"
#include "tests/postgres/pg_board_fixture.h"

namespace korvand::board_test {
namespace {

TEST(Pool, ServersOpenNoMoreConnectionsThanTheirSetting) {
  const std::vector<std::string> two = {"--set", "db_connections=2"};
  FreshBoard first(two);
  ASSERT_TRUE(first.Start());
  BoardProcess second(first.database(), two);
  ASSERT_TRUE(second.Start()) << second.error();
  const std::uint16_t ports[2] = {first.port(), second.port()};
  auto& cluster = SharedCluster();
  // Both servers use the first board's database, so one name covers them. The query itself
  // connects to "postgres", which keeps the watcher's own session out of the count.
  const auto open = [&] {
    return cluster.Count(
        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = $1"
        " AND application_name = 'korvand-board'",
        {first.name()}, "postgres");
  };
  std::atomic<long> most{0};
  std::atomic<int> answered{0};
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done) {
      const long now = open();
      long seen = most;
      // Raises most only when now is higher: a 3 after a 2 is stored, a 2 after a 3 is not. A
      // failed exchange reloads seen before the next comparison, and a failed count of -1 never
      // gets in.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
    }
  });
  std::vector<std::thread> clients;
  // Even clients call the first server and odd ones the second: 20 each, 10 requests a client, 400
  // in all.
  for (int c = 0; c < 40; ++c)
    clients.emplace_back([&, c] {
      for (int i = 0; i < 10; ++i)
        if (Call(ports[c % 2], "GET", "/api/board?period=day").status == 200)
          ++answered;
    });
  for (std::thread& client : clients)
    client.join();
  // Set only after the clients have joined, so the sampling spans the whole load.
  done = true;
  watcher.join();
  EXPECT_EQ(answered, 400) << "every request waits for a connection and is answered";
  EXPECT_GE(most, 1) << "the watcher never saw a server's connection";
  EXPECT_LE(most, 4) << "two servers of db_connections=2 opened more than 4";
}

}  // namespace
}  // namespace korvand::board_test
