// The rest of the interface: health, the boards and their order, a game and
// its replay, erasing a name, the page, and the headers on every answer.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/replay_compact.h"
#include "platform/replay_file.h"
#include "tests/board/board_fixture.h"
#include "tests/board/game_maker.h"
#include "tests/support/program_under_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

// Submits a replay that should be accepted and returns the parsed answer, from which callers take
// the "kept" games and the "token". A status other than 201 fails the test but does not stop it.
json Kept(FreshBoard& board, const std::string& replay, const std::string& name,
          const std::string& token = "") {
  const Reply reply = Submit(board.port(), replay, name, token);
  EXPECT_EQ(reply.status, 201) << reply.body;
  return reply.Json();
}

TEST(Interface, HealthSaysTheFormatsItReads) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  const Reply reply = Call(board.port(), "GET", "/api/health");
  EXPECT_EQ(reply.status, 200);
  // Every version the program's reader reads, from the first.
  json formats = json::array();
  for (int version = 1; version <= platform::kReplayVersion; ++version)
    formats.push_back(version);
  // The whole object is compared, so a field too many fails as well as one missing. Were
  // kReplayVersion 3, the formats would have to be [1, 2, 3].
  EXPECT_EQ(reply.Json(), json({{"ok", true}, {"formats", formats}}));
}

TEST(Interface, EveryAnswerCarriesItsPolicyAndCorsOnlyForTheOriginsGiven) {
  FreshBoard board({"--allow-origin", "https://games.example"});
  ASSERT_TRUE(board.Start());
  struct Ask {
    const char* method;
    const char* target;
    const char* origin;
    bool cors;
  };
  // The rows cover an origin not given, no origin at all, an unknown path and a preflight. The
  // POST has an empty body: only headers are checked here, so an answer that refuses the request
  // must carry them too.
  const Ask asks[] = {
      {"GET", "/api/health", "https://games.example", true},
      {"GET", "/api/board", "https://evil.example", false},
      {"POST", "/api/games", "https://games.example", true},
      {"GET", "/board/", "", false},
      {"GET", "/nothing-here", "https://games.example", true},
      {"OPTIONS", "/api/games", "https://games.example", true},
  };
  for (const Ask& ask : asks) {
    SCOPED_TRACE(std::string(ask.method) + " " + ask.target + " from " + ask.origin);
    std::map<std::string, std::string> headers;
    if (*ask.origin)
      headers["Origin"] = ask.origin;
    const Reply reply = Call(board.port(), ask.method, ask.target, "", headers);
    // Stops here because a reply without an answer has no headers, and at() would throw on the
    // first lookup.
    ASSERT_NE(reply.status, 0) << reply.failure;
    EXPECT_EQ(reply.headers.at("content-security-policy"), "default-src 'self'");
    EXPECT_EQ(reply.headers.at("x-content-type-options"), "nosniff");
    EXPECT_EQ(reply.headers.count("access-control-allow-origin"), ask.cors ? 1u : 0u);
    if (ask.cors) {
      EXPECT_EQ(reply.headers.at("access-control-allow-origin"), ask.origin);
    }
  }
}

TEST(Interface, BoardsAreRankedByScoreTiesToTheEarlierAndOnePerPace) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  // The same pace's games in turn, one at another pace.
  std::vector<long> scores;
  // Six games at the default 10 frames a second, each under a name of its own, so that no token is
  // needed to submit the next.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const json kept = Kept(board, ReplayText(PlayRandomRun({.seed = seed, .games = 1})),
                           "p" + std::to_string(seed));
    scores.push_back(kept["kept"][0]["score"]);
  }
  const json fast = Kept(
      board, ReplayText(PlayRandomRun({.seed = 7, .games = 1, .frames_per_second = 20})), "fast");
  const json alt =
      Kept(board, ReplayText(PlayRandomRun({.seed = 8, .games = 1, .alt_keys = true})), "alt");
  // Alt's score goes in last, so scores.back() is the one looked for below. Fast's is left out,
  // because its 20 frames a second put it on another board: seven scores, so seven entries are
  // expected.
  scores.push_back(alt["kept"][0]["score"]);
  // All the games were kept moments ago, so the three periods must give the same list. The query
  // names no pace, and the answer must then be the board for 10.
  for (const char* period : {"all", "week", "day"}) {
    SCOPED_TRACE(period);
    const Reply reply =
        Call(board.port(), "GET", std::string("/api/board?limit=100&period=") + period);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json answer = reply.Json();
    EXPECT_EQ(answer["period"], period);
    EXPECT_EQ(answer["fps"], 10);
    const json& entries = answer["entries"];
    ASSERT_EQ(entries.size(), scores.size()) << reply.body;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i]["rank"], i + 1);
      EXPECT_EQ(entries[i]["fps"], 10);
      if (i > 0) {
        EXPECT_GE(entries[i - 1]["score"], entries[i]["score"]);
        if (entries[i - 1]["score"] == entries[i]["score"]) {
          // Equal scores must stand in the order they were kept; "at most" and not "less", as two
          // games may carry the same time.
          EXPECT_LE(entries[i - 1]["kept_at"], entries[i]["kept_at"]);
        }
      }
    }
    EXPECT_TRUE(answer["you"].is_null());
  }
  const json twenty = Call(board.port(), "GET", "/api/board?fps=20").Json();
  ASSERT_EQ(twenty["entries"].size(), 1u);
  EXPECT_EQ(twenty["entries"][0]["id"], fast["kept"][0]["id"]);
  // "you": the best of the name asked, whatever its case, with its rank.
  const json you = Call(board.port(), "GET", "/api/board?limit=1&name=ALT").Json();
  ASSERT_TRUE(you["you"].is_object()) << you.dump();
  EXPECT_EQ(you["you"]["id"], alt["kept"][0]["id"]);
  // Counts the scores strictly above alt's; the loop stops one short of the end, where alt's own
  // score stands. With three above, the rank must be at least 4. A game kept earlier with an equal
  // score pushes it further down, hence no check for equality.
  long above = 0;
  for (std::size_t i = 0; i + 1 < scores.size(); ++i)
    above += scores[i] > scores.back();
  EXPECT_GE(you["you"]["rank"].get<long>(), above + 1);
}

TEST(Interface, BadQueriesAreRefusedWithTheirReason) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  // A parameter out of range or malformed gets 400: a limit of 100 is accepted in the test above,
  // so 101 is the first too many, and %3Cb%3E is "<b>" escaped. An id gets 404 both when it is too
  // short, as "zz", and when it has 32 characters but no game.
  const std::pair<const char*, int> asks[] = {
      {"/api/board?period=month", 400},
      {"/api/board?fps=0", 400},
      {"/api/board?fps=ten", 400},
      {"/api/board?limit=101", 400},
      {"/api/board?name=%3Cb%3E", 400},
      {"/api/games/zz", 404},
      {"/api/games/0123456789abcdef0123456789abcdef", 404},
      {"/api/games/0123456789abcdef0123456789abcdef/replay", 404},
      {"/api/nothing", 404},
      {"/board/nothing", 404},
  };
  for (const auto& [target, status] : asks) {
    SCOPED_TRACE(target);
    const Reply reply = Call(board.port(), "GET", target);
    EXPECT_EQ(reply.status, status) << reply.body;
    EXPECT_TRUE(reply.Json().contains("error")) << reply.body;
  }
  // These paths exist but do not take the method, which must give 405 and not 404.
  EXPECT_EQ(Call(board.port(), "GET", "/api/games").status, 405);
  EXPECT_EQ(Call(board.port(), "DELETE", "/api/board").status, 405);
}

TEST(Interface, AGameAndItsReplayAreServedAsKept) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  const std::string text = GoldenReplay("golden_two_games");
  const json kept = Kept(board, text, "Ann");
  // The kept games come in the order of the replay, so index 1 is its second game. That one is
  // asked for because its start depends on the game before it.
  const std::string id = kept["kept"][1]["id"];
  const Reply entry = Call(board.port(), "GET", "/api/games/" + id);
  ASSERT_EQ(entry.status, 200);
  EXPECT_EQ(entry.Json()["score"], kept["kept"][1]["score"]);
  EXPECT_EQ(entry.Json()["name"], "Ann");
  const Reply replay = Call(board.port(), "GET", "/api/games/" + id + "/replay");
  ASSERT_EQ(replay.status, 200);
  // rfind from position 0 can match only at the start, so this checks a prefix and lets a charset
  // follow the type.
  EXPECT_EQ(replay.headers.at("content-type").rfind("text/plain", 0), 0u);
  // The second game alone, from the start the first one left.
  const auto whole = platform::ReadReplay(text);
  const auto alone = platform::ReadReplay(replay.body);
  ASSERT_TRUE(alone.replay) << alone.detail;
  ASSERT_EQ(alone.replay->games.size(), 1u);
  EXPECT_EQ(alone.replay->games[0], whole.replay->games[1]);
}

// A game sent in the compact form is served in the full one, every frame's
// digest in it as the program recorded them, and the program's own check
// passes on the text served.
TEST(Interface, AGameSentCompactIsServedInTheFullForm) {
  const std::string korvand = test_support::KorvandBinary();
  ASSERT_FALSE(korvand.empty()) << "KORVAND_BINARY names no program";
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  // The seed must make two games that both have frames; the check in the loop below fails if a
  // change to the program leaves one without.
  const platform::Replay run = PlayRandomRun({.seed = 41, .games = 2});
  const json kept = Kept(board, platform::WriteCompactReplay(run), "Ann");
  ASSERT_EQ(kept["kept"].size(), 2u) << kept.dump();
  test_support::ScratchDir dir;
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE("game " + std::to_string(g + 1));
    ASSERT_FALSE(run.games[g].frame_digests.empty()) << "the seed makes a game of no frames";
    const std::string id = kept["kept"][g]["id"];
    const Reply replay = Call(board.port(), "GET", "/api/games/" + id + "/replay");
    ASSERT_EQ(replay.status, 200) << replay.body;
    EXPECT_TRUE(replay.body.starts_with("korvand-replay ")) << replay.body.substr(0, 40);
    const auto alone = platform::ReadReplay(replay.body);
    ASSERT_TRUE(alone.replay) << alone.detail;
    ASSERT_EQ(alone.replay->games.size(), 1u);
    // Compares with the game as it was recorded, before it was written in the compact form, so
    // anything lost on the way there and back shows.
    EXPECT_EQ(alone.replay->games[0], run.games[g]);
    std::size_t frame_lines = 0;
    // Each find moves `at` to a match and ++at steps past it, so every line is counted once. The
    // newline in the pattern keeps "frame " inside a line from counting.
    for (std::size_t at = 0; (at = replay.body.find("\nframe ", at)) != std::string::npos; ++at)
      ++frame_lines;
    EXPECT_EQ(frame_lines, run.games[g].frame_digests.size());
    const std::string file = (dir.path() / ("game" + std::to_string(g + 1) + ".replay")).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the shell command below reads it.
    std::ofstream(file, std::ios::binary) << replay.body;
    const auto check = test_support::RunShell(test_support::Quoted(korvand) + " --replay " +
                                              test_support::Quoted(file) + " --check");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("as recorded"), std::string::npos) << check.output;
  }
}

TEST(Interface, ANameIsErasedOnlyWithItsTokenAndIsFreeAfter) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  const json kept = Kept(board, GoldenReplay("golden_two_games"), "Ann");
  const std::string token = kept["token"];
  // A token that is not the name's own gets 403, and the count after it shows that both games are
  // still there.
  EXPECT_EQ(
      Call(board.port(), "DELETE", "/api/names/ann", json({{"token", std::string(32, '0')}}).dump())
          .status,
      403);
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM games"), 2);
  // The right token does not help with a name nobody holds: 404.
  EXPECT_EQ(
      Call(board.port(), "DELETE", "/api/names/nobody", json({{"token", token}}).dump()).status,
      404);
  // Erased as "ANN" though submitted as "Ann": names match whatever their case. The name's row has
  // to go along with its games, or the name would still be taken.
  const Reply erased =
      Call(board.port(), "DELETE", "/api/names/ANN", json({{"token", token}}).dump());
  EXPECT_EQ(erased.status, 200) << erased.body;
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM games"), 0);
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM names"), 0);
  // Free: another player takes it, with a token of their own.
  const json again = Kept(board, GoldenReplay("plain"), "ann");
  EXPECT_NE(again["token"], token);
}

TEST(Interface, TokensAreKeptOnlyHashed) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  const std::string token = Kept(board, GoldenReplay("plain"), "Ann")["token"];
  // Stopped first, so that the files are no longer being written when they are read.
  board.process().Stop();
  // The write-ahead log is searched too, as pages written lately may be there and not yet in the
  // main file. SQLite can remove the log on a clean close; a missing file reads as empty.
  for (const char* file : {"board.sqlite", "board.sqlite-wal"}) {
    std::ifstream in(board.folder() / file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(token), std::string::npos) << file << " holds the token in the clear";
  }
  // The search above would also pass if nothing had been stored; this shows that one name does
  // have its token_hash, 64 characters long.
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM names WHERE length(token_hash) = 64"), 1);
}

TEST(Interface, TheBoardPageListsTheBestWithLinksToWatchThem) {
  // The site is the folder GoldenReplay reads from, so the file served as /plain.replay can be
  // compared with it byte for byte.
  FreshBoard board({"--site", KORVAND_SOURCE_DIR "/tests/games"});
  ASSERT_TRUE(board.Start());
  const json kept = Kept(board, GoldenReplay("golden_two_games"), "Ann");
  const Reply page = Call(board.port(), "GET", "/board/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers.at("content-type").rfind("text/html", 0), 0u);
  // Every game kept must have its link on the page, built from its id and leading to the replay
  // path of the interface.
  for (const json& game : kept["kept"]) {
    const std::string link = "/?replay=/api/games/" + game["id"].get<std::string>() + "/replay";
    EXPECT_NE(page.body.find(link), std::string::npos) << page.body;
  }
  EXPECT_NE(page.body.find("Ann"), std::string::npos);
  EXPECT_EQ(Call(board.port(), "GET", "/board/board.css").status, 200);
  // The site beside it, its files allowed WebAssembly and nothing else more,
  // and nothing outside the site.
  const Reply file = Call(board.port(), "GET", "/plain.replay");
  EXPECT_EQ(file.body, GoldenReplay("plain"));
  EXPECT_EQ(file.headers.at("content-security-policy"),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'");
  EXPECT_EQ(page.headers.at("content-security-policy"), "default-src 'self'");
  // The client sends each target as written, so the ".." reaches the board unresolved; %2e is an
  // escaped dot, the same path spelled another way. A name that begins with a dot and the bare "/"
  // must get 404 as well.
  for (const char* outside : {"/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "/.hidden", "/"})
    EXPECT_EQ(Call(board.port(), "GET", outside).status, 404) << outside;
}

}  // namespace
}  // namespace korvand::board_test
