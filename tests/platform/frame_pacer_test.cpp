// The frame pace: frames at a steady rate, a key ending the wait early.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

// Notes the host's time whenever a frame begins. At the default ten frames per second the period
// is 100,000 microseconds.
class FramePaceTest : public PlatformTest {
 protected:
  explicit FramePaceTest(int fps = 10) : PlatformTest(PlatformOptions{fps, false}) {
    host_.OnFrame([this](long) { starts_.push_back(host_.Now()); });
  }
  // Frames until `count` have begun, keys aside.
  void RunFrames(int count) {
    // Counts frames rather than calls, because a key can make ClockAwaitFrame return before a
    // frame has begun.
    while (platform_.frames_begun() < count) {
      platform_.ClockAwaitFrame();
    }
  }
  std::vector<Micros> starts_;
};

TEST_F(FramePaceTest, FramesBeginEvery100MillisecondsAtTenPerSecond) {
  RunFrames(4);
  EXPECT_EQ(starts_, (std::vector<Micros>{0, 100'000, 200'000, 300'000}));
  EXPECT_EQ(host_.frame(), 4);
}

TEST_F(FramePaceTest, ALateFrameIsFollowedAtOnceWithoutCatchingUp) {
  RunFrames(1);
  host_.Wait(250'000);  // a frame whose steps took 250 ms
  RunFrames(3);
  // The next frame is due one period after the late start, 250,000 + 100,000, and not at 300,000
  // on the old grid.
  EXPECT_EQ(starts_, (std::vector<Micros>{0, 250'000, 350'000}));
}

TEST_F(FramePaceTest, AKeyEndsTheWaitEarlyAndTheFrameStillBeginsOnTime) {
  RunFrames(1);
  host_.PressAt(40'000, Key::Char('x'));
  // False means that a key ended the wait. The second call waits only for the rest of the period,
  // so the frame still begins at 100,000.
  EXPECT_FALSE(platform_.ClockAwaitFrame());
  EXPECT_EQ(host_.Now(), 40'000);
  EXPECT_EQ(platform_.KeyPoll(), "x");
  EXPECT_TRUE(platform_.ClockAwaitFrame());
  EXPECT_EQ(starts_, (std::vector<Micros>{0, 100'000}));
}

TEST_F(FramePaceTest, KeysScriptedAtAFrameArriveAsItBegins) {
  host_.PressAtFrame(2, Key::Char('k'));
  RunFrames(1);
  EXPECT_EQ(platform_.KeyPoll(), "");
  RunFrames(2);
  EXPECT_EQ(platform_.KeyPoll(), "k");
}

TEST_F(FramePaceTest, EveryFrameIsPresented) {
  RunFrames(3);
  EXPECT_GE(host_.presents(), 3);
}

class UnpacedFrameTest : public FramePaceTest {
 protected:
  // A rate of 0 turns the waiting off, so five frames all begin at time 0.
  UnpacedFrameTest() : FramePaceTest(0) {}
};

TEST_F(UnpacedFrameTest, FramesFollowAtOnceButAreStillPresented) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(platform_.ClockAwaitFrame());
  }
  EXPECT_EQ(starts_, std::vector<Micros>(5, 0));
  EXPECT_EQ(platform_.frames_begun(), 5);
  EXPECT_EQ(host_.presents(), 5);
}

}  // namespace
}  // namespace korvand::platform::testing
