// Behaviours that look like faults but are the game's own, kept on purpose
// (docs/quirks.md says why each stays).
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kEnter;
using platform::keys::kF1;
using platform::keys::kF10;

bool ShowsInstructions(const Screen& screen) {
  return Text(screen, 3, 10, 42) == "Welcome to Kor-Vand (Version 1.0)";
}

// Nothing reads the keyboard during play, so ordinary keys wait in the key
// buffer and answer the next question as if typed there.
TEST(Quirks, KeysTypedDuringPlayAnswerTheReplayQuestion) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(5, Key::Char('y'));
  run.host.PressAtFrame(6, kEnter);
  run.host.PressAtFrame(10, kF1);
  bool asked = false;
  WhenAsked(run, [&](Micros) { asked = true; });
  EXPECT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(ShowsInstructions(run.screen())) << "no second game began";
}

// The buffer keeps the first 15 keys; what comes after is lost, Enter too.
TEST(Quirks, OnlyTheFirst15KeysTypedDuringPlayReachTheQuestion) {
  Harness run;
  run.PassTitleAndInstructions();
  for (int i = 0; i < 15; ++i)
    run.host.PressAtFrame(3, Key::Char(static_cast<std::uint8_t>('a' + i)));
  run.host.PressAtFrame(4, Key::Char('y'));
  run.host.PressAtFrame(4, kEnter);
  run.host.PressAtFrame(8, kF1);
  EXPECT_EQ(run.Run(), Ended::kScriptRanOut);  // still waiting for the answer's Enter
  EXPECT_EQ(Trimmed(run.screen(), 2), "  try again? (Y/N)? abcdefghijklmno");
}

// The end jingle leaves background mode, so the next game's first shot does
// not wait for it: the torpedo climbs at once and its tone queues behind.
TEST(Quirks, TheFirstShotOfAReplayDoesNotWaitForTheEndJingle) {
  Harness run;
  run.PassTitleAndInstructions();
  WhenAsked(run, [&](Micros now) { run.host.TypeAt(now, "y\r\r"); });
  run.host.PressAtFrame(596, kF10);  // the second game's second frame
  run.Run(600);
  ASSERT_GE(run.frames.size(), 597u);
  const GameState& after = run.End(596).state;
  EXPECT_EQ(after.torpedo_live, 1);
  EXPECT_EQ(after.torpedo_row, 20);
  EXPECT_EQ(run.End(596).screen.at(20, 40).ch, 0xBA);
  // The frame after the shot began on its pace, not after the jingle.
  EXPECT_EQ(run.End(596).time - run.End(595).time, 100'000);
  Micros jingle_end = 0, fire_start = -1;
  for (const auto& tone : run.host.tones()) {
    if (tone.frequency == 784)
      jingle_end = std::max(jingle_end, tone.start + tone.length);
    if (tone.frequency == 50)
      fire_start = tone.start;
  }
  EXPECT_GE(fire_start, jingle_end);
  EXPECT_GT(jingle_end, run.End(596).time) << "the jingle was over before the shot";
}

// The score is set to 0 only at its own step of the start: F1 handled
// before it (the clock ended the last game, so F1 is armed) shows the last
// game's score again, and the new game never begins.
TEST(Quirks, F1EarlyInAReplaysStartShowsTheLastGamesScore) {
  Harness run;
  run.PassTitleAndInstructions();
  FireWhenSure(run);
  enum { kPlaying, kAnswered, kPressed } phase = kPlaying;
  float first_score = -1;
  long first_frames = 0;
  run.host.OnGameOverShown([&](float) {
    if (phase == kPlaying) {
      phase = kAnswered;
      first_score = run.state().score;
      first_frames = run.platform.frames_begun();
      run.host.TypeAt(run.host.Now(), "y\r");
    }
  });
  run.host.OnStepBoundary([&] {
    const Screen& screen = run.screen();
    if (phase == kAnswered && screen.at(2, 3).ch == ' ') {
      phase = kPressed;  // the new game has cleared the screen: its first step
      run.host.Press(kF1);
    }
  });
  EXPECT_EQ(run.Run(), Ended::kScriptRanOut);
  ASSERT_EQ(phase, kPressed);
  ASSERT_GT(first_score, 0);
  EXPECT_EQ(Trimmed(run.screen(), 1),
            "Your score was  " + std::to_string(static_cast<int>(first_score)));
  EXPECT_EQ(run.platform.frames_begun(), first_frames) << "the second game began";
}

}  // namespace
}  // namespace korvand::testing
