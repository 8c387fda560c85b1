// Many clients at once: every game that got 201 is on the board exactly
// once, in the order of its score, and nothing else is there.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "tests/board/board_fixture.h"
#include "tests/board/board_helpers.h"
#include "tests/board/game_maker.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

// Each client thread posts its run ten times, one game longer each time, while the tally gathers
// what was kept and what failed. Once the threads have ended, the listing is matched by id against
// the tally: 50 clients of 10 games make 500 entries.
TEST(Load, FiftyClientsSendingFiveHundredGamesEachListedOnce) {
  constexpr int kClients = 50;
  constexpr int kGames = 10;
  const std::vector<platform::Replay> runs = MakeRuns(kClients, kGames, 5'000);
  for (const platform::Replay& run : runs)
    ASSERT_EQ(run.games.size(), static_cast<std::size_t>(kGames));
  // The default limit refuses an eleventh submission in a minute, and the listing must return all
  // 500 games in one answer, so both limits are raised.
  FreshBoard board({"--set", "submissions_per_minute=100000", "--set", "board_max_limit=1000"});
  ASSERT_TRUE(board.Start());
  Tally tally;
  std::vector<std::thread> clients = StartClients(kClients, [&](int c) {
    // The run so far after each game, as a player's program sends it.
    const platform::Replay& run = runs[static_cast<std::size_t>(c)];
    const std::string run_id = ClientRun('c', c);
    std::string token;
    // A client's posts stay in order because the token from one answer goes into the next.
    for (int g = 1; g <= kGames; ++g)
      tally.TakeOne(
          Submit(board.port(), RunSoFar(run, g), "client " + std::to_string(c), token, run_id),
          token);
  });
  for (std::thread& client : clients)
    client.join();
  const std::vector<json>& kept = tally.kept;
  const std::vector<std::string>& failures = tally.failures;
  // The message is built only when the check fails, so failures[0] is never read from an empty
  // vector.
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures[0];
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(kClients * kGames));

  const Reply reply = Call(board.port(), "GET", "/api/board?limit=1000");
  ASSERT_EQ(reply.status, 200);
  const json entries = reply.Json()["entries"];
  ASSERT_EQ(entries.size(), kept.size());
  std::map<std::string, long> scores;
  for (const json& game : kept)
    scores[game["id"]] = game["score"];
  std::set<std::string> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string id = entries[i]["id"];
    EXPECT_TRUE(seen.insert(id).second) << id << " is listed twice";
    // Asserted before scores[id] is read, since operator[] would add a missing id with score 0.
    ASSERT_EQ(scores.count(id), 1u) << id << " never got a 201";
    EXPECT_EQ(entries[i]["score"], scores[id]);
    // Ranks run on without gaps or sharing, even between equal scores.
    EXPECT_EQ(entries[i]["rank"], i + 1);
    if (i > 0) {
      EXPECT_GE(entries[i - 1]["score"], entries[i]["score"]);
    }
  }
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM games"), static_cast<long>(kept.size()));
}

}  // namespace
}  // namespace korvand::board_test
