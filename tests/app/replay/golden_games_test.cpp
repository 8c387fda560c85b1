// The golden games of tests/games/, played here from their scripts: each
// recording must come out exactly as kept in tests/games/format-2/, the
// same game as kept in format 1 in tests/games/, and each shows what it was
// recorded for. CI also replays the files with the built program's
// --check, so a change of the game's behaviour names its first frame.
//
// The recordings change only on purpose:
//   KORVAND_REGENERATE_GOLDEN=1 ./build/tests/replay_tests --gtest_filter='GoldenGames.*'
// rewrites those of the current format from the games as they now play;
// review the diff first. The format-1 files are never rewritten.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/replay/game_recorder.h"
#include "app/replay/replay_game.h"
#include "tests/app/replay/kept_format_one.h"
#include "tests/app/replay/recorded_run.h"
#include "tests/game/two_golden_games.h"
#include "tests/support/golden_file.h"

namespace korvand::testing {
namespace {

using platform::keys::kEscape;
using platform::keys::kF1;
using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kSpace;
using platform::keys::kUp;

const std::filesystem::path kGamesDir =
    std::filesystem::path(KORVAND_SOURCE_DIR) / "tests" / "games";
const std::filesystem::path kFormatTwoDir = kGamesDir / "format-2";

// Compares the recording of `games` with tests/games/format-2/<name>.replay,
// or rewrites it, and with the format-1 tests/games/<name>.replay; each game
// replays as recorded.
void ExpectRecording(const std::string& name, const std::vector<platform::RecordedGame>& games) {
  const std::string text = platform::WriteReplay({games});
  ASSERT_TRUE(text.starts_with("korvand-replay 2\n"));
  ExpectKeptFormatOne(kGamesDir / (name + ".replay"), games);
  test_support::ExpectGolden(kFormatTwoDir / (name + ".replay"), text,
                             "the games no longer play as recorded in");
  if (test_support::RegeneratingGolden())
    return;
  for (const platform::RecordedGame& game : games) {
    hosts::ScriptedHost host;
    const replay::ReplayOutcome outcome = replay::ReplayGame(host, game);
    EXPECT_TRUE(outcome.matched) << name << ": " << outcome.difference;
  }
}

void ExpectRecording(const std::string& name, const RecordedRun& run) {
  ExpectRecording(name, run.games);
}

bool ExplosionShown(const Screen& screen) {
  for (int row = 4; row <= 10; row += 2) {
    for (int col = 1; col <= 80; ++col) {
      const std::uint8_t ch = screen.at(row, col).ch;
      if (ch == 0xDB || ch == 0xB2 || ch == 0xB1 || ch == 0xB0)
        return true;
    }
  }
  return false;
}

// Steers and fires at chosen frames, then lets the clock run out.
TEST(GoldenGames, APlainGame) {
  RecordedRun run(TimeOfDay(9, 30, 41));
  run.host.TypeAt(kSecond, "x");
  run.host.TypeAt(2 * kSecond, "\r");
  run.on_frame = [&run](long frame) {
    if (frame == 20 || frame == 230)
      run.host.Press(kLeft);
    if (frame == 35 || frame == 260)
      run.host.Press(kUp);
    if (frame == 120)
      run.host.Press(kRight);
    if (frame == 140)
      run.host.Press(kUp);
    if (frame % 25 == 0)
      run.host.Press(platform::keys::kF10);
  };
  AnswerQuestions(run, {"n\r"});
  run.Run();
  ASSERT_EQ(run.games.size(), 1u);
  EXPECT_EQ(run.games[0].frame_digests.size(), 594u);  // no bonus: the whole 60 units
  EXPECT_LT(run.games[0].score, 3000);
  ExpectRecording("plain", run);
}

TEST(GoldenGames, AGameWithAllThreeBonuses) {
  RecordedRun run(TimeOfDay(10, 15, 7));
  run.host.TypeAt(0, "x\r");
  Gunner(run);
  AnswerQuestions(run, {"n\r"});
  run.Run();
  ASSERT_EQ(run.games.size(), 1u);
  EXPECT_GE(run.games[0].score, 9000);
  EXPECT_EQ(run.state().bonus_count, 3);
  EXPECT_EQ(run.games[0].frame_digests.size(), 594u + 3 * 300u);
  ExpectRecording("three_bonuses", run);
}

// F1 handled at a step boundary of the explosion's shades.
TEST(GoldenGames, AGameEndedByF1DuringAnExplosion) {
  RecordedRun run(TimeOfDay(18, 2, 33));
  run.host.TypeAt(0, "x\r");
  Gunner(run);
  bool pressed = false;
  run.host.OnStepBoundary([&run, &pressed] {
    if (!pressed && run.platform.frames_begun() > 100 && ExplosionShown(run.screen())) {
      pressed = true;
      run.host.Press(kF1);
    }
  });
  // The question after F1: answered from the boundary hook would race it,
  // so the answer waits in the script, long after the game has ended.
  run.host.TypeAt(300 * kSecond, "n\r");
  run.Run();
  ASSERT_TRUE(pressed);
  ASSERT_EQ(run.games.size(), 1u);
  EXPECT_LT(run.games[0].frame_digests.size(), 594u);
  ExpectRecording("f1_in_explosion", run);
}

// With --alt-keys: Space fires and Escape ends the second game; the answer
// and the next game's Enter are typed during play, so the question and the
// instructions take them from the key buffer at once.
TEST(GoldenGames, AltKeysWithKeysTypedAheadIntoTheQuestion) {
  RecordedRun run(TimeOfDay(23, 59, 50), 10, true);
  run.host.TypeAt(0, "x\r");
  long game_frames = 0;
  int game = 1;
  run.on_frame = [&](long) {
    ++game_frames;
    if (game_frames % 30 == 0)
      run.host.Press(kSpace);
    if (game_frames == 50)
      run.host.Press(kRight);
    if (game_frames == 90)
      run.host.Press(kUp);
    if (game == 1 && game_frames == 400)
      run.host.TypeAt(run.host.Now(), "y\r\r");
    if (game == 2 && game_frames == 150) {
      run.host.Press(kEscape);
      run.host.TypeAt(run.host.Now() + 5 * kSecond, "n\r");
    }
  };
  run.recorder.on_game_over = [&](const platform::RecordedGame& g) {
    run.games.push_back(g);
    ++game;
    game_frames = 0;
  };
  run.Run();
  ASSERT_EQ(run.games.size(), 2u);
  EXPECT_TRUE(run.games[1].alt_keys);
  EXPECT_EQ(run.games[0].frame_digests.size(), 594u);
  EXPECT_EQ(run.games[1].frame_digests.size(), 150u);
  // The second game's Enter waited in the key buffer as it began.
  EXPECT_EQ(run.games[1].carried.keyboard.buffered,
            std::vector<platform::Key>{platform::keys::kEnter});
  ExpectRecording("alt_keys_typed_ahead", run);
}

// The game suite's golden run (tests/game/golden_game_test.cpp), recorded:
// its two games as kept.
TEST(GoldenGames, TheGoldenRunsTwoGames) {
  TwoGoldenGames golden;
  Harness& run = golden.run;
  replay::GameRecorder recorder{run.platform, run.game, {}};
  std::vector<platform::RecordedGame> games;
  recorder.on_game_over = [&](const platform::RecordedGame& g) { games.push_back(g); };
  ASSERT_EQ(run.Run(), Ended::kExit);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[1].score, static_cast<long>(run.state().score));
  ExpectRecording("golden_two_games", games);
}

}  // namespace
}  // namespace korvand::testing
