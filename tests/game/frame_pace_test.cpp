// The frame pace: frames begin at a steady rate, a late frame is followed
// at once without catching up, and trapped keys are handled while it waits.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

constexpr Micros kFrame = 100'000;

TEST(FramePace, FramesBeginEveryTenthOfASecond) {
  Harness run;
  run.PassTitleAndInstructions();
  run.Run(30);
  for (long frame = 1; frame < 29; ++frame) {
    EXPECT_EQ(run.End(frame).time, frame * kFrame) << frame;  // when frame + 1 began
  }
}

TEST(FramePace, F10IsHandledWhenPressedNotAtTheNextFrame) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAt(kFrame + 30'000, platform::keys::kF10);
  run.Run(4);
  ASSERT_EQ(run.host.tones().size(), 1u);
  EXPECT_EQ(run.host.tones()[0].start, kFrame + 30'000);
  // Fired during the wait before frame 3: drawn on row 20 by frame 3.
  EXPECT_EQ(run.End(3).screen.at(20, 40).ch, 0xBA);
}

// A hit's notes hold its frame for 44 units of 1/400 s; the frames after it
// keep the pace from there instead of hurrying to make up the time.
TEST(FramePace, ALateFrameIsFollowedAtOnceWithoutCatchingUp) {
  Harness run(TimeOfDay(10, 15, SecondFor(3, 1, 4)));
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(23, platform::keys::kF10);  // hits in frame 31
  run.Run(36);
  ASSERT_EQ(run.End(31).state.score, 100);
  const Micros hit_start = run.End(30).time;
  EXPECT_EQ(hit_start, 30 * kFrame);
  EXPECT_EQ(run.End(31).time, hit_start + 44 * 2500);  // frame 32 at once
  for (long frame = 32; frame < 35; ++frame) {
    EXPECT_EQ(run.End(frame).time, run.End(frame - 1).time + kFrame) << frame;
  }
}

TEST(FramePace, UnpacedFramesFollowEachOtherAtOnce) {
  Harness run(TimeOfDay(10, 15, 7), 0);
  run.PassTitleAndInstructions();
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(run.platform.frames_begun(), 594);
  EXPECT_EQ(run.host.Now(), 0);
}

}  // namespace
}  // namespace korvand::testing
