// Several servers on one PostgreSQL: one board from all of them, every game
// kept once whichever server took it, one migration however many start.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "board/queries.h"
#include "tests/board/board_helpers.h"
#include "tests/postgres/pg_board_fixture.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

const std::vector<std::string> kOpen = {"--set", "submissions_per_minute=100000", "--set",
                                        "board_max_limit=1000"};

// Clients alternating between two servers, and pairs sending the same run
// to both at the same moment under two names: every game once.
TEST(SideBySide, TwoServersKeepEveryGameOnceAndShowOneBoard) {
  constexpr int kClients = 12;
  constexpr int kGames = 4;
  constexpr int kPairs = 6;
  const auto runs = MakeRuns(kClients + kPairs, kGames, 7'000);
  FreshBoard first(kOpen);
  ASSERT_TRUE(first.Start());
  BoardProcess second(first.database(), kOpen);
  ASSERT_TRUE(second.Start()) << second.error();
  const std::uint16_t ports[2] = {first.port(), second.port()};

  Tally tally;
  std::vector<json>& kept = tally.kept;
  std::vector<std::string>& failures = tally.failures;
  std::mutex& mutex = tally.mutex;
  std::map<std::string, std::string> tokens;
  std::vector<std::thread> clients = StartClients(kClients, [&](int c) {
    const std::string name = "client " + std::to_string(c);
    const std::string run = ClientRun('d', c);
    std::string token;
    for (int g = 1; g <= kGames; ++g)
      tally.TakeOne(Submit(ports[(c + g) % 2], RunSoFar(runs[c], g), name, token, run), token);
    std::lock_guard lock(mutex);
    tokens[name] = token;
  });
  std::atomic<int> refused{0};
  for (int p = 0; p < kPairs; ++p)
    for (int side = 0; side < 2; ++side)
      clients.emplace_back([&, p, side] {
        const Reply reply = Submit(ports[side], RunSoFar(runs[kClients + p], kGames),
                                   "pair " + std::to_string(p) + (side ? "b" : "a"));
        std::lock_guard lock(mutex);
        if (reply.status == 201) {
          const json answer = reply.Json();
          for (const json& game : answer["kept"])
            kept.push_back(game);
        } else if (reply.status == 409) {
          ++refused;
        } else {
          failures.push_back(std::to_string(reply.status) + " " + reply.body + reply.failure);
        }
      });
  for (std::thread& client : clients)
    client.join();
  ASSERT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures[0];
  EXPECT_EQ(refused, kPairs) << "one of each pair is the same games again: 409";
  ASSERT_EQ(kept.size(), static_cast<std::size_t>((kClients + kPairs) * kGames));

  std::map<std::string, long> scores;
  for (const json& game : kept)
    EXPECT_TRUE(scores.emplace(game["id"], game["score"]).second) << game["id"] << " twice";
  json boards[2];
  for (int side = 0; side < 2; ++side) {
    const Reply reply = Call(ports[side], "GET", "/api/board?limit=1000");
    ASSERT_EQ(reply.status, 200) << reply.body;
    boards[side] = reply.Json()["entries"];
  }
  EXPECT_EQ(boards[0], boards[1]) << "the two servers show different boards";
  ASSERT_EQ(boards[0].size(), kept.size());
  for (std::size_t i = 0; i < boards[0].size(); ++i) {
    const json& entry = boards[0][i];
    ASSERT_EQ(scores.count(entry["id"]), 1u) << entry["id"] << " never got a 201";
    EXPECT_EQ(entry["score"], scores[entry["id"]]);
    EXPECT_EQ(entry["rank"], i + 1);
    if (i > 0) {
      EXPECT_GE(boards[0][i - 1]["score"], entry["score"]);
    }
  }
  EXPECT_EQ(first.Count("SELECT COUNT(*) FROM games"), static_cast<long>(kept.size()));
  // A name claimed through one server is refused by the other without its token.
  const Reply other_name = Submit(ports[0], RunSoFar(MakeRuns(1, 1, 7'500)[0], 1), "client 1", "");
  EXPECT_EQ(other_name.status, 403) << other_name.body;
}

// Servers started together on an empty database: all of them start, one
// migrates. Each is started, and stopped, by a thread that lives as long as
// it does (a server ends with the thread that started it).
TEST(SideBySide, ServersStartingTogetherMigrateOnce) {
  FreshBoard first;
  constexpr int kServers = 4;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int answered = 0;
  int failed = 0;
  bool done = false;
  std::string errors;
  std::vector<std::thread> servers;
  for (int i = 0; i < kServers; ++i)
    servers.emplace_back([&] {
      BoardProcess server(first.database());
      const bool up = server.Start();
      const bool answers = up && Call(server.port(), "GET", "/api/health").status == 200;
      std::unique_lock lock(mutex);
      started += up ? 1 : 0;
      answered += answers ? 1 : 0;
      if (!up) {
        ++failed;
        errors += server.error() + "\n";
      }
      changed.notify_all();
      changed.wait(lock, [&] { return done; });
    });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started + failed >= kServers; });
  }
  {
    std::unique_lock lock(mutex);
    EXPECT_EQ(started, kServers) << errors;
    EXPECT_EQ(answered, started);
    done = true;
    changed.notify_all();
  }
  for (std::thread& server : servers)
    server.join();
  EXPECT_EQ(first.Count("SELECT COUNT(*) FROM korvand_board_schema"), 1);
  EXPECT_EQ(first.Count("SELECT MAX(version) FROM korvand_board_schema"),
            board::sql::kSchemaVersion);
}

// A migration that fails leaves the database as it was, and the next start
// on a database without the obstacle migrates.
TEST(Migration, OneThatFailsLeavesTheDatabaseAsItWas) {
  auto& cluster = SharedCluster();
  const std::string name = cluster.NewDatabase();
  ASSERT_FALSE(name.empty()) << cluster.error();
  // Someone's own table where the board would make one of its own.
  ASSERT_TRUE(cluster.Column("CREATE TABLE games (theirs TEXT)", {}, name)) << cluster.error();
  ASSERT_TRUE(cluster.Column("INSERT INTO games VALUES ($1)", {"kept"}, name)) << cluster.error();
  const Exit refused = RunBoard({"--db", cluster.Uri(name), "admin", "list-names"},
                                {{"PGPASSFILE", cluster.passfile()}});
  EXPECT_EQ(refused.status, 1) << refused.said;
  EXPECT_NE(refused.said.find("the database is as it was"), std::string::npos) << refused.said;
  for (const char* table : {"names", "runs", "korvand_board_schema"})
    EXPECT_EQ(cluster.Column("SELECT to_regclass($1)::text", {table}, name)
                  .value_or(std::vector<std::string>{}),
              std::vector<std::string>{"NULL"})
        << table << " was left behind";
  EXPECT_EQ(
      cluster.Column("SELECT theirs FROM games", {}, name).value_or(std::vector<std::string>{}),
      std::vector<std::string>{"kept"});
  ASSERT_TRUE(cluster.Column("DROP TABLE games", {}, name)) << cluster.error();
  const Exit migrated = RunBoard({"--db", cluster.Uri(name), "admin", "list-names"},
                                 {{"PGPASSFILE", cluster.passfile()}});
  EXPECT_EQ(migrated.status, 0) << migrated.said;
  EXPECT_EQ(cluster.Count("SELECT MAX(version) FROM korvand_board_schema", {}, name),
            board::sql::kSchemaVersion);
}

// How --db is given and what becomes of it: the password never in the URI
// nor in what the server says, sslmode as libpq takes it.
TEST(Database, EachWayOfGivingItGetsItsAnswer) {
  auto& cluster = SharedCluster();
  const std::string name = cluster.NewDatabase();
  ASSERT_FALSE(name.empty()) << cluster.error();
  const std::string port = std::to_string(cluster.port());
  struct Case {
    const char* what;
    std::string uri;
    std::string passfile;
    int status;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"the URI and the password file", cluster.Uri(name), cluster.passfile(), 0, ""},
      {"a password in the URI",
       "postgresql://board:not-the-password@127.0.0.1:" + port + "/" + name, cluster.passfile(), 2,
       "no password in the URI"},
      {"sslmode=require on a cluster without TLS", cluster.Uri(name) + "?sslmode=require",
       cluster.passfile(), 1, "SSL"},
      {"no password anywhere", cluster.Uri(name), "/nonexistent/pgpass", 1, "password"},
      {"nothing listening", "postgresql://board@127.0.0.1:" + std::to_string(FreePort()) + "/x",
       cluster.passfile(), 1, "cannot connect to PostgreSQL"},
      {"not a URI libpq reads", "postgresql://board@127.0.0.1:" + port + "/x?nonsense=1",
       cluster.passfile(), 2, "nonsense"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exit exit =
        RunBoard({"--db", c.uri, "admin", "list-names"}, {{"PGPASSFILE", c.passfile}});
    EXPECT_EQ(exit.status, c.status) << exit.said;
    EXPECT_NE(exit.said.find(c.said), std::string::npos) << exit.said;
    EXPECT_EQ(exit.said.find("not-the-password"), std::string::npos) << exit.said;
  }
}

}  // namespace
}  // namespace korvand::board_test
