// Whether a replay's games start as the program starts them: runs the
// program made are accepted, whatever was typed ahead; a start changed in
// any carried part, or a game joined to a run it was not played in, is
// refused at the game and the part where it first differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/run/start_check.h"
#include "tests/app/replay/recorded_run.h"

namespace korvand::testing {
namespace {

using platform::RecordedGame;
using platform::Replay;
using run::CheckStarts;
using run::StartVerdict;
namespace keys = platform::keys;

// Three games: keys typed ahead on the title and after each answer, steering
// and firing through the game and at each question, F1 at the second, which
// asks it again.
Replay BusyRun(Micros time_of_day) {
  // All times below are counted on the scripted host's clock. The title's keys are queued before
  // the run begins: "xab" at one second and the return at two.
  RecordedRun run(time_of_day);
  run.host.TypeAt(kSecond, "xab");
  run.host.TypeAt(2 * kSecond, "\r");
  Gunner(run);
  struct AtQuestion {
    std::vector<Key> trapped;  // pressed half a second after it is asked
    const char* typed;         // a second after
  };
  // One entry is used up each time the question is shown, not each time a game ends. F1 makes the
  // second game's question appear twice, so four entries serve three games, and the last one
  // answers no.
  const std::vector<AtQuestion> script = {
      {{keys::kF10, keys::kLeft}, "y\rq\r"},
      {{keys::kF1}, "y\r"},
      {{keys::kRight}, "y\rq\r"},
      {{keys::kUp}, "n\r"},
  };
  // The callback keeps its own count of showings, which is why the lambda is mutable. It refers to
  // run and script, so both must live until Run() returns. Once the script is used up, nothing
  // more is typed.
  run.host.OnGameOverShown([&run, script, shown = std::size_t{0}](float) mutable {
    if (shown >= script.size())
      return;
    // PressAt and TypeAt take times on the clock, not delays, so both are worked out from the
    // moment the question appears. The trapped keys come half a second before the typed answer.
    const Micros now = run.host.Now();
    for (const Key key : script[shown].trapped)
      run.host.PressAt(now + kSecond / 2, key);
    run.host.TypeAt(now + kSecond, script[shown].typed);
    ++shown;
  });
  run.Run();
  return Replay{run.games};
}

// Takes the file name with its ending. On failure it returns a replay without games, which
// CheckStarts accepts, so the EXPECT here is what keeps a missing golden file from passing
// unnoticed.
Replay ReadGolden(const std::string& name) {
  std::ifstream in(std::filesystem::path(KORVAND_SOURCE_DIR) / "tests" / "games" / name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  platform::ReplayReading reading = platform::ReadReplay(text.str());
  EXPECT_TRUE(reading.replay) << name << ": " << reading.detail;
  return reading.replay.value_or(Replay{});
}

// Returns a reference into the game, so that a case can assign a new value in place. The first
// field of that name is taken.
std::string& Field(RecordedGame& game, const std::string& name) {
  for (platform::RecordedField& field : game.fields) {
    if (field.name == name)
      return field.value;
  }
  ADD_FAILURE() << "no field " << name;
  // Static, so the reference stays valid after the return. What a caller assigns to it never
  // reaches the replay, and the failure added above is what fails the test.
  static std::string none;
  return none;
}

// The replay is a function, so each one is built only when its case runs. Games are numbered from
// 1, which leaves 0 free to mean that none is refused. An empty difference is found in whatever
// text is told.
struct Case {
  const char* name;
  std::function<Replay()> replay;
  std::size_t game;        // the game refused, 0 for none
  const char* difference;  // a part of what is told
};

TEST(StartCheck, AcceptsWhatTheProgramMakesAndNamesTheFirstDifference) {
  const Replay run = BusyRun(TimeOfDay(10, 15, 7));
  const Replay other = BusyRun(TimeOfDay(18, 40, 33));
  ASSERT_EQ(run.games.size(), 3u);
  ASSERT_EQ(other.games.size(), 3u);
  // These checks make sure the runs hold what the cases rely on: keys typed ahead, a second game
  // that differs between the two runs, and F1 held after a question. Trap n is bit n of held, so
  // F1 is 1 << 1.
  ASSERT_FALSE(run.games[0].carried.keyboard.buffered.empty()) << "nothing typed ahead";
  ASSERT_FALSE(run.games[1].carried.keyboard.buffered.empty()) << "nothing typed ahead";
  ASSERT_NE(run.games[1].fields, other.games[1].fields);
  ASSERT_NE(run.games[2].carried.keyboard.held & (1 << 1), 0) << "F1 was not held after a question";

  // Turns a change into a function that applies it to a fresh copy of the run, so no case sees
  // another's change. The run is captured by reference and must outlive the cases.
  const auto changed = [&run](std::function<void(Replay&)> change) {
    return [&run, change] {
      Replay replay = run;
      change(replay);
      return replay;
    };
  };
  // A change to what a game carries in is told at that game. A change to how a game plays is told
  // at the next one, whose start no longer follows: altering the first game's seconds or clearing
  // its keys is refused at game 2. The last game's seconds are free within 0 to 59, as no start
  // depends on them.
  const Case cases[] = {
      {"a fresh run", [&] { return run; }, 0, ""},
      {"another run", [&] { return other; }, 0, ""},
      {"its first game alone", changed([](Replay& r) { r.games.resize(1); }), 0, ""},
      {"no game", [] { return Replay{}; }, 0, ""},
      {"other keys typed ahead on the title", changed([](Replay& r) {
         // What waits in the keyboard on the title depends on the player, so the first game may
         // start with other keys there.
         r.games[0].carried.keyboard.buffered = {Key::Char('z'), keys::kF10};
       }),
       0, ""},
      {"any second of the minute for the last game",
       changed([](Replay& r) { r.games[2].seconds = (r.games[2].seconds + 30) % 60; }), 0, ""},
      {"the first game alone at another second", changed([](Replay& r) {
         // Cutting the run to one game first leaves no later start for the new second to
         // contradict; 59 is the highest second allowed.
         r.games.resize(1);
         r.games[0].seconds = 59;
       }),
       0, ""},
      {"another second for a game with a game after it",
       changed([](Replay& r) { r.games[0].seconds = (r.games[0].seconds + 1) % 60; }), 2,
       "game 1 left "},
      {"golden: plain", [] { return ReadGolden("plain.replay"); }, 0, ""},
      {"golden: two games", [] { return ReadGolden("golden_two_games.replay"); }, 0, ""},
      {"golden: alt keys typed into the question",
       [] { return ReadGolden("alt_keys_typed_ahead.replay"); }, 0, ""},
      {"golden: F1 in an explosion", [] { return ReadGolden("f1_in_explosion.replay"); }, 0, ""},

      {"the first game's generator", changed([](Replay& r) { r.games[0].carried.random ^= 0x10; }),
       1, "`random 050000` where the game has `random 050010`"},
      {"a later game's generator", changed([](Replay& r) { r.games[1].carried.random ^= 1; }), 2,
       "game 1 left `random "},
      {"a carried field", changed([](Replay& r) { Field(r.games[1], "score") = "f42c80000"; }), 2,
       "game 1 left `field score "},
      {"a field of a fresh program",
       changed([](Replay& r) { Field(r.games[0], "sight_col") = "f40800000"; }), 1,
       "`field sight_col f00000000`"},
      {"a field too many", changed([](Replay& r) {
         // Added after the fields a fresh program has, so the program's side of the difference
         // reads "nothing".
         r.games[0].fields.push_back({"spare", "x"});
       }),
       1, "nothing where the game has `field spare x`"},
      {"the carried colour", changed([](Replay& r) { r.games[2].carried.foreground = 14; }), 3,
       "game 2 left `screen 80 colour 7 0"},
      {"the carried cursor", changed([](Replay& r) { r.games[0].carried.cursor_row = 2; }), 1,
       "`screen 80 colour 7 0 cursor 1 1 hidden`"},
      {"the music mode", changed([](Replay& r) { r.games[1].carried.music.foreground = true; }), 2,
       "game 1 left `music background"},
      {"a trap held", changed([](Replay& r) { r.games[1].carried.keyboard.held |= 1 << 10; }), 2,
       "game 1 left `traps on "},
      {"a press remembered on the title",
       changed([](Replay& r) { r.games[0].carried.keyboard.remembered = {10}; }), 1,
       "`remembered` where the game has `remembered 10`"},
      {"a press remembered of a trap that was off",
       changed([](Replay& r) { r.games[1].carried.keyboard.remembered = {5}; }), 2,
       "game 1 left trap 5 off"},
      {"the pace changed between games",
       changed([](Replay& r) { r.games[1].frames_per_second = 20; }), 2,
       "where the game has `options fps 20 alt-keys off`"},
      {"a pace no program takes", changed([](Replay& r) { r.games[0].frames_per_second = 1001; }),
       1, "its pace of 1001 frames a second"},
      {"seconds past the minute", changed([](Replay& r) { r.games[1].seconds = 60; }), 2,
       "its seconds are 60, not 0 to 59"},
      {"seconds below it", changed([](Replay& r) { r.games[0].seconds = -1; }), 1,
       "its seconds are -1"},
      {"more keys waiting than the keyboard holds",
       changed([](Replay& r) { r.games[2].carried.keyboard.buffered.resize(16, Key::Char('k')); }),
       3, "it has 16 keys waiting"},
      {"a game of another run appended",
       changed([&other](Replay& r) { r.games.push_back(other.games[1]); }), 4, "game 3 left "},
      {"another run's first game after the first",
       changed([&other](Replay& r) { r.games[1] = other.games[0]; }), 2, "game 1 left "},
      {"a game whose keys never reach its question",
       changed([](Replay& r) { r.games[0].keys.clear(); }), 2,
       "game 1 has no game after it: its keys never bring it to its question"},
  };
  for (const Case& c : cases) {
    const StartVerdict verdict = CheckStarts(c.replay());
    // The two results must agree: a verdict is made exactly when the refused game is 0.
    EXPECT_EQ(verdict.made, c.game == 0) << c.name << ": " << verdict.difference;
    EXPECT_EQ(verdict.game, c.game) << c.name;
    EXPECT_NE(verdict.difference.find(c.difference), std::string::npos)
        << c.name << ": " << verdict.difference;
  }
}

// A verdict left at its defaults counts as accepted. A refused one is told by its game number,
// followed by the difference word for word.
TEST(StartCheck, TellsTheVerdictInOneLine) {
  EXPECT_EQ(run::DescribeStarts({}), "every game starts as the program starts it");
  EXPECT_EQ(run::DescribeStarts(
                {.made = false, .game = 2, .difference = "its seconds are 60, not 0 to 59"}),
            "game 2 does not start as the program starts it: its seconds are 60, not 0 to 59");
}

}  // namespace
}  // namespace korvand::testing
