// The table of submissions: each case from a fresh board, its status, what
// it keeps, and that nothing else is kept.
#include <gtest/gtest.h>

#include <functional>

#include "platform/replay_compact.h"
#include "tests/board/board_fixture.h"
#include "tests/board/game_maker.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;
using platform::Replay;

// A replay read, changed as a forger would, and written again with its
// checksums made anew: only the re-simulation can tell.
std::string Forged(const std::string& text, const std::function<void(Replay&)>& change) {
  // The changes index into games without checking, so a text that can't be read or holds no game
  // stops here. The function returns a string, which rules out ASSERT; the failure is recorded and
  // the text goes back unchanged.
  platform::ReplayReading reading = platform::ReadReplay(text);
  if (!reading.replay || reading.replay->games.empty()) {
    ADD_FAILURE() << "not a replay with games: " << reading.detail;
    return text;
  }
  Replay replay = *reading.replay;
  change(replay);
  return platform::WriteReplay(replay);
}

// A token or run left out is sent as JSON null, not dropped from the object.
std::string Body(const std::string& replay, const std::string& name, json token = nullptr,
                 json run = nullptr) {
  return json({{"run", run}, {"name", name}, {"token", token}, {"replay", replay}}).dump();
}

// The body goes out as given, so a case can also send text that is not JSON.
Reply Post(FreshBoard& board, const std::string& body) {
  return Call(board.port(), "POST", "/api/games", body, {{"Content-Type", "application/json"}});
}

// Played once and shared by the cases. Callers get a const reference, and Forged works on its own
// copy, so no case can alter the games another one posts.
const std::string& TwoGames() {
  static const std::string text = ReplayText(PlayRandomRun({.seed = 11, .games = 2}));
  return text;
}

// One row of the table. An empty `before` leaves the board as it started. `body` gets the running
// board because a case may need something from it first, such as an announced run's id. The last
// checks compare the answer with `status` and `error`, and the database with `games_after`, which
// counts what `before` kept too.
struct Case {
  const char* what;
  std::function<void(FreshBoard&)> before;  // what was kept already
  std::function<std::string(FreshBoard&)> body;
  int status;
  const char* error;  // the error code, or "" for a 201
  long games_after;   // kept in the file after it
  std::vector<std::string> settings = {};
};

// Building the table plays and posts nothing: the lambdas run later, each against the board of its
// own case.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a key moved", nullptr,
       [](FreshBoard&) {
         // The second key of game 1 comes one step later, while the digests and score stay those
         // of the original play.
         return Body(Forged(TwoGames(), [](Replay& r) { r.games[0].keys[1].position.step += 1; }),
                     "Ann");
       },
       422, "differs", 0},
      {"a frame's digest changed", nullptr,
       [](FreshBoard&) {
         // One flipped bit in the fourth digest of game 2: game 1 still matches, so the later
         // games must be checked as well.
         return Body(Forged(TwoGames(), [](Replay& r) { r.games[1].frame_digests[3] ^= 1; }),
                     "Ann");
       },
       422, "differs", 0},
      {"a score line edited", nullptr,
       [](FreshBoard&) {
         return Body(Forged(TwoGames(), [](Replay& r) { r.games[0].score += 100; }), "Ann");
       },
       422, "differs", 0},
      {"the generator of the start edited", nullptr,
       [](FreshBoard&) {
         // The start of the first game is changed but the expected code is "differs", not
         // "not_made": the board plays on from the edited generator and finds the mismatch there.
         return Body(Forged(TwoGames(), [](Replay& r) { r.games[0].carried.random ^= 0x1234; }),
                     "Ann");
       },
       422, "differs", 0},
      {"a field of the start edited", nullptr,
       [](FreshBoard&) {
         return Body(Forged(GoldenReplay("golden_two_games"),
                            [](Replay& r) {
                              // The field is looked up by name in the start of game 2. Here the
                              // start itself is refused, hence "not_made".
                              for (auto& field : r.games[1].fields)
                                if (field.name == "score")
                                  field.value = "f461c4000";
                            }),
                     "Ann");
       },
       422, "not_made", 0},
      {"a first game that starts where no fresh program does", nullptr,
       [](FreshBoard&) {
         // With game 1 gone, the former game 2 comes first, and its start carries on from a game
         // the file no longer holds.
         return Body(Forged(TwoGames(), [](Replay& r) { r.games.erase(r.games.begin()); }), "Ann");
       },
       422, "not_made", 0},
      {"a game appended from another run", nullptr,
       [](FreshBoard&) {
         // The added game is a genuine one, but it follows the first game of seed 12, not the
         // second game of seed 11, so its start does not fit as game 3.
         const Replay other = PlayRandomRun({.seed = 12, .games = 2});
         return Body(Forged(TwoGames(), [&](Replay& r) { r.games.push_back(other.games[1]); }),
                     "Ann");
       },
       422, "not_made", 0},
      {"the seconds out of range", nullptr,
       [](FreshBoard&) {
         // Edited as text, not through Forged. The replacement runs from one newline up to the
         // next, which stays, so just the first seconds line changes. The reader refuses it, so
         // the status is 400 and not 422.
         std::string text = TwoGames();
         const auto at = text.find("\nseconds ");
         text.replace(at, text.find('\n', at + 1) - at, "\nseconds 75");
         return Body(text, "Ann");
       },
       400, "not_a_replay", 0},
      {"a body over 1 MiB", nullptr,
       [](FreshBoard&) { return Body(std::string(1 << 20, 'x'), "Ann"); }, 413, "too_large", 0},
      // Still being sent when it is refused: the answer must reach the client all the same.
      {"a body of 16 MiB", nullptr,
       [](FreshBoard&) { return Body(std::string(16 << 20, 'x'), "Ann"); }, 413, "too_large", 0},
      {"not JSON", nullptr, [](FreshBoard&) { return std::string("korvand-replay 1\ngame\n"); },
       400, "not_json", 0},
      {"junk as the replay", nullptr,
       [](FreshBoard&) { return Body("\x01\x02 not a replay", "Ann"); }, 400, "not_a_replay", 0},
      {"a replay from a newer format", nullptr,
       [](FreshBoard&) {
         // Counted from kReplayVersion, so the case still means a newer format after the version
         // is raised.
         return Body("korvand-replay " + std::to_string(platform::kReplayVersion + 1) + "\n",
                     "Ann");
       },
       422, "unknown_format", 0},
      {"more games than a run may have", nullptr,
       [](FreshBoard&) {
         // resize fills the run up to 101 games with copies of the first. They need not follow one
         // another, as their number alone is expected to refuse them.
         return Body(Forged(GoldenReplay("f1_in_explosion"),
                            [](Replay& r) { r.games.resize(101, r.games[0]); }),
                     "Ann");
       },
       413, "too_many_games", 0},
      {"a name with markup", nullptr, [](FreshBoard&) { return Body(TwoGames(), "<b>Ann</b>"); },
       400, "bad_name", 0},
      {"a name with SQL", nullptr,
       [](FreshBoard&) { return Body(TwoGames(), "x'); DROP TABLE games;--"); }, 400, "bad_name",
       0},
      {"an empty name", nullptr, [](FreshBoard&) { return Body(TwoGames(), "   "); }, 400,
       "bad_name", 0},
      {"a name of 17 characters", nullptr,
       [](FreshBoard&) { return Body(TwoGames(), "abcdefghijklmnopq"); }, 400, "bad_name", 0},
      {"the wrong token",
       [](FreshBoard& board) {
         // This keeps one game and gives Ann's name an owner. The case then posts as "ANN", so
         // names must match whatever their letter case.
         ASSERT_EQ(Post(board, Body(GoldenReplay("plain"), "Ann")).status, 201);
       },
       [](FreshBoard&) { return Body(TwoGames(), "ANN", "0123456789abcdef0123456789abcdef"); }, 403,
       "name_taken", 1},
      {"a taken name without a token",
       [](FreshBoard& board) {
         // As above, but the second post has spaces around the name and no token at all; neither
         // may get past the owner.
         ASSERT_EQ(Post(board, Body(GoldenReplay("plain"), "Ann")).status, 201);
       },
       [](FreshBoard&) { return Body(TwoGames(), " ann "); }, 403, "name_taken", 1},
      {"the same games twice",
       [](FreshBoard& board) { ASSERT_EQ(Post(board, Body(TwoGames(), "Ann")).status, 201); },
       [](FreshBoard&) { return Body(TwoGames(), "Bob"); }, 409, "already_kept", 2},
      {"the same games under another run",
       [](FreshBoard& board) { ASSERT_EQ(Post(board, Body(TwoGames(), "Ann")).status, 201); },
       [](FreshBoard&) { return Body(TwoGames(), "Bob", nullptr, std::string(32, 'a')); }, 409,
       "kept_under_another_run", 2},
      {"the eleventh submission in a minute",
       [](FreshBoard& board) {
         // Refused posts count towards the limit too: ten bodies of junk use up the minute, and
         // the valid eleventh gets 429.
         for (int i = 0; i < 10; ++i)
           ASSERT_EQ(Post(board, "junk").status, 400);
       },
       [](FreshBoard&) { return Body(TwoGames(), "Ann"); }, 429, "too_many", 0},
      {"an announced run sent sooner than it could be played", nullptr,
       [](FreshBoard& board) {
         // The run is announced just before its two games are sent, so the time to play them
         // cannot have passed. EXPECT is used because this lambda returns a string, where ASSERT
         // would not compile.
         const Reply announced = Call(board.port(), "POST", "/api/runs");
         EXPECT_EQ(announced.status, 201) << announced.body;
         return Body(TwoGames(), "Ann", nullptr, announced.Json()["run"]);
       },
       422, "too_soon", 0},
  };
  return cases;
}

// A fresh board for each case keeps names, games and the count of submissions from leaking into
// the next one.
TEST(Submissions, EachCaseGetsItsStatusAndKeepsNothingElse) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    FreshBoard board(c.settings);
    ASSERT_TRUE(board.Start());
    // An ASSERT that fails inside `before` leaves only that lambda; the rest of the case still
    // runs and may report more failures.
    if (c.before)
      c.before(board);
    const Reply reply = Post(board, c.body(board));
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const json answer = reply.Json();
    if (c.status != 201) {
      // value() gives "" when the code is absent, so a missing error shows as a plain mismatch.
      EXPECT_EQ(answer.value("error", ""), c.error) << reply.body;
      EXPECT_TRUE(answer.contains("detail")) << reply.body;
    }
    EXPECT_EQ(board.Count("SELECT COUNT(*) FROM games"), c.games_after);
    // The cases that keep games do so under Ann alone. A second name here would mean that a
    // refused post had still claimed one, as Bob's might.
    EXPECT_EQ(board.Count("SELECT COUNT(*) FROM names"), c.games_after > 0 ? 1 : 0);
  }
}

// The first difference is named: where a forged replay and its re-simulation part.
TEST(Submissions, AForgeryIsToldByItsFirstDifference) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  const Reply score =
      Post(board, Body(Forged(TwoGames(), [](Replay& r) { r.games[1].score += 100; }), "Ann"));
  EXPECT_EQ(score.status, 422);
  // Only the start of the detail is matched, since the scores that follow depend on the play.
  EXPECT_NE(score.Json().value("detail", "").find("game 2: the score is"), std::string::npos)
      << score.body;
  // Games and frames are counted from 1 in the answer: games[0] and frame_digests[6] become game
  // 1, frame 7.
  const Reply frame = Post(
      board, Body(Forged(TwoGames(), [](Replay& r) { r.games[0].frame_digests[6] ^= 1; }), "Ann"));
  EXPECT_EQ(frame.Json().value("detail", ""), "game 1: frame 7 differs") << frame.body;
}

// The golden games and random runs are kept with the scores the board plays, never the file's.
TEST(Submissions, WholeRunsAreKeptWithTheirReSimulatedScores) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  std::vector<std::string> texts;
  for (const char* name :
       {"plain", "three_bonuses", "f1_in_explosion", "alt_keys_typed_ahead", "golden_two_games"})
    texts.push_back(GoldenReplay(name));
  // Four runs of three games. With the five golden replays that makes nine submissions, within the
  // default limit that refuses the eleventh.
  for (std::uint64_t seed = 100; seed < 104; ++seed)
    texts.push_back(ReplayText(PlayRandomRun({.seed = seed, .games = 3})));
  long kept = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Replay replay = *platform::ReadReplay(texts[i]).replay;
    // A new name for each text, so none needs a token from an earlier answer.
    const Reply reply = Post(board, Body(texts[i], "player " + std::to_string(i)));
    ASSERT_EQ(reply.status, 201) << reply.body;
    const json games = reply.Json()["kept"];
    ASSERT_EQ(games.size(), replay.games.size());
    for (std::size_t g = 0; g < games.size(); ++g) {
      EXPECT_EQ(games[g]["game"], g + 1);
      // These replays are unaltered, so the score in the file is also what the re-simulation must
      // reach.
      EXPECT_EQ(games[g]["score"], replay.games[g].score);
      EXPECT_EQ(games[g]["frames"], replay.games[g].frame_digests.size());
    }
    EXPECT_EQ(reply.Json()["token"].get<std::string>().size(), 32u);
    kept += static_cast<long>(games.size());
  }
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM games"), kept);
}

// The compact form: the same games, kept with the same scores, served back in it.
TEST(Submissions, TheCompactFormIsKeptAsTheFullOneIs) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  const Replay run = PlayRandomRun({.seed = 31, .games = 2});
  const Reply reply = Post(board, Body(platform::WriteCompactReplay(run), "Ann"));
  ASSERT_EQ(reply.status, 201) << reply.body;
  const json kept = reply.Json()["kept"];
  ASSERT_EQ(kept.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    EXPECT_EQ(kept[g]["score"], run.games[g].score);
    EXPECT_EQ(kept[g]["frames"], run.games[g].frame_digests.size());
  }
  // The same games in the full form are the same games.
  const Reply full = Post(board, Body(ReplayText(run), "Ann", reply.Json()["token"]));
  // Ann's own token is sent, so the 409 is about the games and not the name: a game is recognised
  // by what was played, not by the form it came in.
  EXPECT_EQ(full.status, 409) << full.body;
}

// A retry after a lost answer, then the run again with one game more. The
// board lets an announced run come as soon as it likes (tolerance 100 %).
TEST(Submissions, TheSameRunAgainKeepsOnlyTheGamesNotKeptBefore) {
  FreshBoard board({"--set", "pace_tolerance_percent=100"});
  ASSERT_TRUE(board.Start());
  const Replay three = PlayRandomRun({.seed = 21, .games = 3});
  // The shorter run is the longer one without its last game, so its two games are the same in both
  // posts.
  Replay two = three;
  two.games.pop_back();
  const std::string run = Call(board.port(), "POST", "/api/runs").Json()["run"];
  const Reply first = Post(board, Body(ReplayText(two), "Ann", nullptr, run));
  ASSERT_EQ(first.status, 201) << first.body;
  const std::string token = first.Json()["token"];
  // Ann has an owner since the first post, so the retry must carry the token from that answer.
  const Reply again = Post(board, Body(ReplayText(two), "Ann", token, run));
  EXPECT_EQ(again.status, 409) << again.body;
  // The 409 lists the kept games as bare ids in game order, where the 201 gave an object for each.
  // A client whose first answer was lost can still learn its ids.
  EXPECT_EQ(again.Json()["kept"],
            first.Json()["kept"][0]["id"].is_string()
                ? json::array({first.Json()["kept"][0]["id"], first.Json()["kept"][1]["id"]})
                : json());
  // Two of the three games are already kept, yet the answer is 201, with only the new one listed.
  // It keeps its number in the run, 3, not its place in the answer.
  const Reply more = Post(board, Body(ReplayText(three), "Ann", token, run));
  ASSERT_EQ(more.status, 201) << more.body;
  ASSERT_EQ(more.Json()["kept"].size(), 1u);
  EXPECT_EQ(more.Json()["kept"][0]["game"], 3);
  EXPECT_EQ(more.Json()["token"], token);
  const Reply entry =
      Call(board.port(), "GET", "/api/games/" + more.Json()["kept"][0]["id"].get<std::string>());
  EXPECT_EQ(entry.Json()["announced"], true) << entry.body;
  EXPECT_EQ(board.Count("SELECT COUNT(*) FROM games"), 3);
}

// A run the board never announced is kept, and listed as not announced.
TEST(Submissions, ARunNeverAnnouncedIsKeptAsNotAnnounced) {
  FreshBoard board;
  ASSERT_TRUE(board.Start());
  // Sent at once and under the default pace settings, yet not refused as too soon: that check is
  // for announced runs.
  const Reply never = Post(board, Body(TwoGames(), "Bob", nullptr, std::string(32, 'b')));
  ASSERT_EQ(never.status, 201) << never.body;
  // The parsed answer is held in a variable so that the array stays alive while the loop refers to
  // its elements.
  const json answer = never.Json();
  for (const json& kept : answer["kept"]) {
    const Reply entry = Call(board.port(), "GET", "/api/games/" + kept["id"].get<std::string>());
    EXPECT_EQ(entry.Json()["announced"], false) << entry.body;
  }
}

}  // namespace
}  // namespace korvand::board_test
