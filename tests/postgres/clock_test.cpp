// Servers whose clocks disagree by days, on one PostgreSQL: every time the
// board keeps, every period it shows and the pace of an announced run are
// the database's, whichever server took the request. The servers' clocks
// are moved by faketime; the database's and this test's are the machine's.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <set>

#include "tests/board/board_helpers.h"
#include "tests/postgres/pg_board_fixture.h"
#include "tests/support/scratch_dir.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

// faketime's library, loaded by the server itself: its wrapper would stand
// between the test and the server's signals.
constexpr const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const std::vector<std::string> kOpen = {"--set", "submissions_per_minute=100000", "--set",
                                        "board_max_limit=100"};

// The server's wall clock moved by `offset` (faketime's form: "-8d"); its
// steady clock left alone, so that its timeouts hold. A server built with
// AddressSanitizer refuses a library loaded before its runtime unless told
// that this one may be.
void Skewed(BoardProcess& server, const char* offset) {
  server.RunUnder({"/usr/bin/env", std::string("LD_PRELOAD=") + kFaketime,
                   std::string("FAKETIME=") + offset, "FAKETIME_DONT_FAKE_MONOTONIC=1",
                   "ASAN_OPTIONS=verify_asan_link_order=0"});
}

// Seconds from now (this machine's clock, the database's) to an RFC 3339 time.
double FromNow(const std::string& text) {
  std::tm parts{};
  double seconds = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lfZ", &parts.tm_year, &parts.tm_mon,
                  &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &seconds) != 6) {
    ADD_FAILURE() << "not a time: " << text;
    return 1e12;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return static_cast<double>(timegm(&parts)) + seconds - static_cast<double>(std::time(nullptr));
}

// The seconds a run's first `games` games take to play at their pace.
double PlayTime(const platform::Replay& run, int games) {
  double seconds = 0;
  for (int g = 0; g < games; ++g) {
    const auto& game = run.games[static_cast<std::size_t>(g)];
    seconds += static_cast<double>(platform::RecordedFrames(game)) / game.frames_per_second;
  }
  return seconds;
}

TEST(Clocks, ServersDaysApartKeepTheDatabasesTimesPeriodsAndPace) {
  if (access(kFaketime, R_OK) != 0)
    GTEST_SKIP() << kFaketime << " is missing: scripts/ensure-packages.sh --for test installs it";
  constexpr double kClose = 300;  // seconds: a loaded machine, far under a day
  constexpr double kDay = 86'400;
  const auto runs = MakeRuns(3, 2, 9'100);
  ASSERT_GT(PlayTime(runs[0], 1), 5) << "the run's first game must take a while to play";

  // faketime takes: a server on a file of its own keeps its own clock's time.
  test_support::ScratchDir scratch;
  BoardProcess alone((scratch.path() / "board.sqlite").string(), kOpen);
  Skewed(alone, "-8d");
  ASSERT_TRUE(alone.Start()) << alone.error();
  const Reply own = Call(alone.port(), "POST", "/api/runs");
  ASSERT_EQ(own.status, 201) << own.body;
  EXPECT_NEAR(FromNow(own.Json()["at"]), -8 * kDay, kClose);
  alone.Stop();

  // Last week's server and next week's, on one database.
  FreshBoard behind(kOpen);
  Skewed(behind.process(), "-8d");
  ASSERT_TRUE(behind.Start());
  BoardProcess ahead(behind.database(), kOpen);
  Skewed(ahead, "+9d");
  ASSERT_TRUE(ahead.Start()) << ahead.error();

  const Reply announced = Call(behind.port(), "POST", "/api/runs");
  ASSERT_EQ(announced.status, 201) << announced.body;
  EXPECT_NEAR(FromNow(announced.Json()["at"]), 0, kClose) << "the announcement's time";
  const std::string run = announced.Json()["run"];

  // Sent at once, its first game comes sooner than it could be played, by
  // the database's clock, to the server nine days ahead too.
  Reply reply = Submit(ahead.port(), RunSoFar(runs[0], 1), "Pace", "", run);
  EXPECT_EQ(reply.status, 422) << reply.body;
  EXPECT_EQ(reply.Json()["error"], "too_soon") << reply.body;

  // An hour later by the database's clock, it is announced on either server.
  ASSERT_EQ(SharedCluster().Count("UPDATE runs SET announced_at = announced_at - 3600000000"
                                  " WHERE run = $1 RETURNING 1",
                                  {run}, behind.name()),
            1);
  std::vector<std::string> ids;
  std::string token;
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE("game " + std::to_string(g) + " of the announced run");
    reply = Submit(g == 1 ? ahead.port() : behind.port(), RunSoFar(runs[0], g), "Pace", token, run);
    ASSERT_EQ(reply.status, 201) << reply.body;
    const json answer = reply.Json();
    token = answer["token"];
    for (const json& game : answer["kept"])
      ids.push_back(game["id"]);
  }
  // Games without a run, one through each server.
  for (int side = 0; side < 2; ++side) {
    reply = Submit(side ? ahead.port() : behind.port(), RunSoFar(runs[1 + side], 2),
                   "Side " + std::to_string(side));
    ASSERT_EQ(reply.status, 201) << reply.body;
    const json answer = reply.Json();
    for (const json& game : answer["kept"])
      ids.push_back(game["id"]);
  }
  ASSERT_EQ(ids.size(), 6u);

  // Today's and this week's boards are the same from both servers: every
  // game, kept now by the database's clock, the announced run's as announced.
  for (const char* period : {"day", "week", "all"}) {
    SCOPED_TRACE(std::string("period ") + period);
    json boards[2];
    for (int side = 0; side < 2; ++side) {
      const Reply board = Call(side ? ahead.port() : behind.port(), "GET",
                               std::string("/api/board?limit=100&period=") + period);
      ASSERT_EQ(board.status, 200) << board.body;
      boards[side] = board.Json()["entries"];
    }
    EXPECT_EQ(boards[0], boards[1]) << "the same board from both servers";
    std::set<std::string> listed;
    for (const json& entry : boards[0]) {
      listed.insert(entry["id"].get<std::string>());
      EXPECT_NEAR(FromNow(entry["kept_at"]), 0, kClose) << entry.dump();
      EXPECT_EQ(entry["announced"], entry["name"] == "Pace") << entry.dump();
    }
    EXPECT_EQ(listed, std::set<std::string>(ids.begin(), ids.end()));
  }
}

}  // namespace
}  // namespace korvand::board_test
