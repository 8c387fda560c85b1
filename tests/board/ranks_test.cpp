// Ranks on a board of many games: every rank the server gives (a game's,
// a name's in each period) held against a count over the games themselves,
// on a database with tie groups spanning many blocks of acceptances and
// games kept over three weeks, before and after games are hidden, erased
// and kept. The same tests run on PostgreSQL.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "board/queries.h"
#include "tests/board/board_fixture.h"
#include "tests/board/board_helpers.h"
#include "tests/board/game_maker.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

constexpr std::int64_t kDayMicros = 86'400'000'000;

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The start of today and of this ISO week (from Monday), UTC, in microseconds.
std::int64_t DayStart(std::int64_t at) {
  return at / kDayMicros * kDayMicros;
}
std::int64_t WeekStart(std::int64_t at) {
  const std::int64_t day = at / kDayMicros;
  return (day - (day + 3) % 7) * kDayMicros;  // 1970-01-01 was a Thursday
}

// The board's database as the test sees it, whichever stands behind it:
// the first column of each row of a query, a statement run, the --db given.
std::vector<std::string> Rows(FreshBoard& board, const std::string& sql) {
#ifdef KORVAND_BOARD_ON_POSTGRES
  auto rows = SharedCluster().Column(sql, {}, board.name());
  EXPECT_TRUE(rows) << sql << ": " << SharedCluster().error();
  return rows.value_or(std::vector<std::string>{});
#else
  return Database(board.database()).Column(sql);
#endif
}

void RunSql(FreshBoard& board, const std::string& sql) {
#ifdef KORVAND_BOARD_ON_POSTGRES
  ASSERT_TRUE(SharedCluster().Column(sql, {}, board.name())) << SharedCluster().error();
#else
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(board.database().c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string said = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(status, SQLITE_OK) << said;
#endif
}

Exit Admin(FreshBoard& board, std::vector<std::string> command) {
#ifdef KORVAND_BOARD_ON_POSTGRES
  command.insert(command.begin(), {"--db", board.database(), "admin"});
  return RunBoard(command, {{"PGPASSFILE", SharedCluster().passfile()}});
#else
  command.insert(command.begin(), {"--db", "sqlite:" + board.database(), "admin"});
  return RunBoard(command);
#endif
}

// The id of the bulk game `g`: 32 decimal digits, which an id's hexadecimal allows.
std::string BulkId(int g) {
  return "100000000000000000000000" + std::to_string(10'000'000 + g);
}

// Games written straight into the board's database, as a restored or
// bulk-loaded one would hold them, in one statement both databases read:
// eight scores, so ties are many; a fifth at 20 frames a second; one in 20
// hidden; accepted in turn over the last three weeks, the last now.
void WriteGames(FreshBoard& board, int names, int games, std::int64_t now) {
  const std::int64_t first = now - 21 * kDayMicros;
  const std::string count =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
      " WHERE i < ";
  RunSql(board, "INSERT INTO names (name_key, shown, token_hash) " + count +
                    std::to_string(names - 1) +
                    ") SELECT 'bulk ' || i, 'bulk ' || i, 'no token' FROM n");
  RunSql(board,
         "INSERT INTO games (id, digest, run, game, name_key, score, frames, fps, kept_at,"
         " announced, hidden, replay) " +
             count + std::to_string(games - 1) +
             ") SELECT '100000000000000000000000' || (10000000 + i),"
             " '100000000000000000000000' || (10000000 + i), NULL, 1, 'bulk ' || (i * 7 % " +
             std::to_string(names) +
             "), (i * 2654435761 % 1000003) % 8 * 100, 594, CASE WHEN i % 5 = 0 THEN 20 ELSE 10 "
             "END, " +
             std::to_string(first) + " + CAST(i AS BIGINT) * " +
             std::to_string((now - first) / games) +
             ", 0, CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, 'r' FROM n");
}

struct Game {
  std::string id;
  std::string name;
  long fps = 0;
  long score = 0;
  long seq = 0;
  long kept_at = 0;
};

std::vector<Game> ListedGames(FreshBoard& board) {
  std::vector<Game> games;
  for (const std::string& row :
       Rows(board,
            "SELECT id || '|' || name_key || '|' || fps || '|' || score || '|' || seq || '|'"
            " || kept_at FROM games WHERE hidden = 0")) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t bar; (bar = row.find('|', from)) != std::string::npos; from = bar + 1)
      parts.push_back(row.substr(from, bar - from));
    parts.push_back(row.substr(from));
    games.push_back({parts[0], parts[1], std::stol(parts[2]), std::stol(parts[3]),
                     std::stol(parts[4]), std::stol(parts[5])});
  }
  return games;
}

// The rank by its definition: one more than the listed games of its pace
// since `since` with a better score, or the same score accepted earlier.
long RankBy(const std::vector<Game>& games, const Game& of, long since) {
  long above = 0;
  for (const Game& g : games)
    if (g.fps == of.fps && g.kept_at >= since &&
        (g.score > of.score || (g.score == of.score && g.seq < of.seq)))
      ++above;
  return above + 1;
}

// Every rank the server gives for these games and names against RankBy.
void CheckRanks(FreshBoard& board, std::size_t sample) {
  const std::vector<Game> games = ListedGames(board);
  ASSERT_FALSE(games.empty());
  const std::int64_t now = NowMicros();
  // A game's own rank, all time, for a spread of them.
  for (std::size_t i = 0; i < games.size(); i += games.size() / sample + 1) {
    const Game& game = games[i];
    const Reply reply = Call(board.port(), "GET", "/api/games/" + game.id);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.Json()["rank"], RankBy(games, game, 0)) << game.id;
  }
  // Each name's best in each period and pace, where it has one.
  std::map<std::string, bool> names;
  for (const Game& game : games)
    names[game.name] = true;
  const std::pair<const char*, std::int64_t> periods[] = {
      {"all", 0}, {"week", WeekStart(now)}, {"day", DayStart(now)}};
  for (const auto& [name, unused] : names)
    for (const auto& [period, since] : periods)
      for (const int fps : {10, 20}) {
        const Game* best = nullptr;
        for (const Game& g : games)
          if (g.name == name && g.fps == fps && g.kept_at >= since &&
              (!best || g.score > best->score || (g.score == best->score && g.seq < best->seq)))
            best = &g;
        std::string query = name;
        for (std::size_t at; (at = query.find(' ')) != std::string::npos;)
          query.replace(at, 1, "%20");
        const Reply reply = Call(board.port(), "GET",
                                 std::string("/api/board?limit=1&period=") + period +
                                     "&fps=" + std::to_string(fps) + "&name=" + query);
        ASSERT_EQ(reply.status, 200) << reply.body;
        const json you = reply.Json()["you"];
        SCOPED_TRACE(name + " " + period + " " + std::to_string(fps));
        if (!best) {
          EXPECT_TRUE(you.is_null()) << you.dump();
          continue;
        }
        ASSERT_TRUE(you.is_object()) << reply.body;
        EXPECT_EQ(you["id"], best->id);
        EXPECT_EQ(you["rank"], RankBy(games, *best, since));
      }
  if (DayStart(NowMicros()) != DayStart(now))
    GTEST_SKIP() << "the day changed while the ranks were read";
}

// What the counts hold, row by row, apart from their lower bounds of seq.
std::vector<std::string> Counts(FreshBoard& board) {
  std::vector<std::string> rows =
      Rows(board,
           "SELECT fps || ' ' || period || ' ' || since || ' ' || score || ' ' || shard || ' ' || n"
           " FROM score_counts ORDER BY fps, period, since, score, shard");
  for (const std::string& row :
       Rows(board,
            "SELECT 'tie ' || fps || ' ' || score || ' ' || block || ' ' || shard || ' ' || n"
            " FROM tie_counts ORDER BY fps, score, block, shard"))
    rows.push_back(row);
  return rows;
}

TEST(Ranks, EveryRankOfABigBoardIsItsCountOfGamesAbove) {
  FreshBoard board({"--set", "submissions_per_minute=1000"});
  ASSERT_TRUE(board.Start());
  board.process().Stop();
  // Three blocks of acceptances and more, eight scores at two paces.
  WriteGames(board, 40, 14'000, NowMicros());
  if (HasFatalFailure())
    return;
  const Exit recount = Admin(board, {"recount"});
  ASSERT_EQ(recount.status, 0) << recount.said;
  ASSERT_TRUE(board.Start());
  CheckRanks(board, 300);
  if (HasFatalFailure() || IsSkipped())
    return;

  // Games hidden, a name erased, games kept: the counts follow each.
  for (const int g : {5, 4096, 9000, 13'999}) {
    const Exit hidden = Admin(board, {"hide", BulkId(g)});
    EXPECT_EQ(hidden.status, 0) << hidden.said;
  }
  const Exit freed = Admin(board, {"free-name", "bulk 3"});
  EXPECT_EQ(freed.status, 0) << freed.said;
  std::map<std::string, std::string> tokens;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const std::string name = seed <= 4 ? "keeper" : "leaver";
    const Reply kept =
        Submit(board.port(), ReplayText(PlayRandomRun({.seed = 500 + seed})), name, tokens[name]);
    ASSERT_EQ(kept.status, 201) << kept.body;
    tokens[name] = kept.Json()["token"];
  }
  const Reply erased =
      Call(board.port(), "DELETE", "/api/names/leaver", json({{"token", tokens["leaver"]}}).dump());
  EXPECT_EQ(erased.status, 200) << erased.body;
  CheckRanks(board, 300);
  if (HasFatalFailure() || IsSkipped())
    return;

  // The counts kept change by change are those made afresh from the games.
  const std::vector<std::string> kept = Counts(board);
  const Exit again = Admin(board, {"recount"});
  ASSERT_EQ(again.status, 0) << again.said;
  EXPECT_EQ(Counts(board), kept);
}

// A database the first version made, games in it: the migration at start
// makes the counts from them, and every rank is as before.
TEST(Ranks, ADatabaseOfTheFirstVersionGetsItsCountsFromItsGames) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  board.process().Stop();
  // Back to the first version's schema, as a board of that version left it.
  for (const char* statement :
       {"DROP TABLE score_counts", "DROP TABLE tie_counts", "DROP INDEX games_by_name",
        "CREATE INDEX games_by_name ON games (name_key, score DESC, seq)",
#ifdef KORVAND_BOARD_ON_POSTGRES
        "UPDATE korvand_board_schema SET version = 1"
#else
        "PRAGMA user_version = 0"  // a file made before versions were kept
#endif
       })
    RunSql(board, statement);
  WriteGames(board, 40, 14'000, NowMicros());
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(board.Start());
#ifdef KORVAND_BOARD_ON_POSTGRES
  EXPECT_EQ(Rows(board, "SELECT MAX(version) FROM korvand_board_schema"),
            std::vector<std::string>{std::to_string(board::sql::kSchemaVersion)});
#else
  EXPECT_EQ(Rows(board, "PRAGMA user_version"),
            std::vector<std::string>{std::to_string(board::sql::kSchemaVersion)});
#endif
  CheckRanks(board, 300);
}

}  // namespace
}  // namespace korvand::board_test
