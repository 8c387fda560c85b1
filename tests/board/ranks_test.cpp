// Ranks on a board of many games: every rank the server gives (a game's,
// a name's in each period) held against a count over the games themselves,
// on a file with tie groups spanning many blocks of acceptances and games
// kept over three weeks, before and after games are hidden, erased and kept.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// The id of the bulk game `g`: 32 hexadecimal digits, as the board's are.
std::string BulkId(int g) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", static_cast<unsigned>(g));
  return id;
}

// Games written straight into the board's file, as a restored or bulk-loaded
// database would hold them: few distinct scores, so ties are many.
void WriteGames(const std::string& path, int names, int games, std::int64_t now) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* name = nullptr;
  sqlite3_stmt* game = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "INSERT INTO names VALUES (?1, ?1, 'no token')", -1, &name, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO games (id, digest, run, game, name_key, score, frames,"
                               " fps, kept_at, announced, hidden, replay) VALUES (?1, ?1, NULL, 1,"
                               " ?2, ?3, 594, ?4, ?5, 0, ?6, 'r')",
                               -1, &game, nullptr),
            SQLITE_OK);
  for (int n = 0; n < names; ++n) {
    const std::string key = "bulk " + std::to_string(n);
    sqlite3_bind_text(name, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(name);
    sqlite3_reset(name);
  }
  std::mt19937_64 random(27);
  // Kept in order of acceptance, over the last three weeks, today's last.
  const std::int64_t first = now - 21 * kDayMicros;
  for (int g = 0; g < games; ++g) {
    const std::string id = BulkId(g);
    const std::string key = "bulk " + std::to_string(random() % names);
    sqlite3_bind_text(game, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(game, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(game, 3, static_cast<sqlite3_int64>(random() % 8) * 100);
    sqlite3_bind_int64(game, 4, random() % 5 == 0 ? 20 : 10);
    sqlite3_bind_int64(game, 5, first + (now - first) / games * g);
    sqlite3_bind_int64(game, 6, random() % 20 == 0 ? 1 : 0);
    sqlite3_step(game);
    sqlite3_reset(game);
  }
  sqlite3_finalize(name);
  sqlite3_finalize(game);
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct Game {
  std::string id;
  std::string name;
  long fps = 0;
  long score = 0;
  long seq = 0;
  long kept_at = 0;
};

std::vector<Game> ListedGames(Database& db) {
  std::vector<Game> games;
  for (const std::string& row :
       db.Column("SELECT id || '|' || name_key || '|' || fps || '|' || score || '|' || seq || '|'"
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
  Database db(board.database());
  const std::vector<Game> games = ListedGames(db);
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
  Database db(board.database());
  std::vector<std::string> rows = db.Column(
      "SELECT fps || ' ' || period || ' ' || since || ' ' || score || ' ' || n FROM score_counts"
      " ORDER BY fps, period, since, score");
  for (const std::string& row :
       db.Column("SELECT 'tie ' || fps || ' ' || score || ' ' || block || ' ' || n FROM tie_counts"
                 " ORDER BY fps, score, block"))
    rows.push_back(row);
  return rows;
}

TEST(Ranks, EveryRankOfABigBoardIsItsCountOfGamesAbove) {
  FreshBoard board({"--set", "submissions_per_minute=1000"});
  ASSERT_TRUE(board.Start());
  board.process().Stop();
  // Three blocks of acceptances and more, eight scores at two paces.
  WriteGames(board.database(), 40, 14'000, NowMicros());
  const Exit recount = RunBoard({"--db", "sqlite:" + board.database(), "admin", "recount"});
  ASSERT_EQ(recount.status, 0) << recount.said;
  ASSERT_TRUE(board.Start());
  CheckRanks(board, 300);
  if (HasFatalFailure() || IsSkipped())
    return;

  // Games hidden, a name erased, games kept: the counts follow each.
  for (const int g : {5, 4096, 9000, 13'999}) {
    const Exit hidden =
        RunBoard({"--db", "sqlite:" + board.database(), "admin", "hide", BulkId(g)});
    EXPECT_EQ(hidden.status, 0) << hidden.said;
  }
  const Exit freed =
      RunBoard({"--db", "sqlite:" + board.database(), "admin", "free-name", "bulk 3"});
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
  const Exit again = RunBoard({"--db", "sqlite:" + board.database(), "admin", "recount"});
  ASSERT_EQ(again.status, 0) << again.said;
  EXPECT_EQ(Counts(board), kept);
}

}  // namespace
}  // namespace korvand::board_test
