// The sight: directions of travel, the edges, and the unbroken bottom line.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kUp;

// One journey of the sight: the keys pressed, then the column of its left end and its step as
// `frame` ends.
struct SightCase {
  const char* name;
  std::vector<std::pair<long, Key>> presses;  // handled as the frame begins
  long frame;
  float col;
  float step;
};

class SightTravel : public ::testing::TestWithParam<SightCase> {};

TEST_P(SightTravel, MovesByItsStepWithinColumns3To67) {
  const SightCase& c = GetParam();
  Harness run;
  run.PassTitleAndInstructions();
  for (auto [frame, key] : c.presses)
    run.host.PressAtFrame(frame, key);
  // A frame's end is recorded only as the next frame begins, so the run goes one frame past the
  // one read back.
  run.Run(c.frame + 1);
  EXPECT_EQ(run.End(c.frame).state.sight_col, c.col);
  EXPECT_EQ(run.End(c.frame).state.sight_step, c.step);
}

// The sight starts at column 35 and already moves in the frame that handles its key. Right at
// frame 1 gives 35 + 8 * 4 = 67 after frame 8; a turn to the right at frame 2 leaves three moves
// by the end of frame 4, 35 + 3 * 4 = 47.
INSTANTIATE_TEST_SUITE_P(
    Keys, SightTravel,
    ::testing::Values(
        SightCase{"RightReaches67AfterEightFrames", {{1, kRight}}, 8, 67, 4},
        SightCase{"RightStaysAt67KeepingItsStep", {{1, kRight}}, 20, 67, 4},
        SightCase{"LeftReaches3AfterEightFrames", {{1, kLeft}}, 8, 3, -4},
        SightCase{"LeftStaysAt3", {{1, kLeft}}, 20, 3, -4},
        SightCase{"LeftFromTheRightEdgeGoesTo63", {{1, kRight}, {12, kLeft}}, 12, 63, -4},
        SightCase{"RightFromTheLeftEdgeGoesTo7", {{1, kLeft}, {12, kRight}}, 12, 7, 4},
        SightCase{"UpStopsItWhereItStands", {{1, kRight}, {3, kUp}}, 10, 43, 0},
        SightCase{"LeftThenRightBetweenTwoFramesLeavesItMovingRight",
                  {{2, kLeft}, {2, kRight}},
                  4,
                  47,
                  4},
        SightCase{"ACursorKeySetsADirectionNotAStep", {{1, kRight}}, 3, 47, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Right from frame 1 reaches column 67 in frame 8; left from frame 12 needs 16 steps and reaches 3
// in frame 27, so the 39 frames include both edges.
TEST(Sight, TheBottomLineStaysUnbrokenWhereverTheSightGoes) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kRight);
  run.host.PressAtFrame(12, kLeft);
  run.Run(40);
  for (long frame = 1; frame < 40; ++frame) {
    const FrameEnd& end = run.End(frame);
    int col = static_cast<int>(end.state.sight_col);
    for (int c = 1; c <= 80; ++c) {
      const std::uint8_t ch = end.screen.at(23, c).ch;
      if (c == col + 4) {
        EXPECT_EQ(ch, 0xDD) << frame;
      } else if (c == col + 5) {
        EXPECT_EQ(ch, 0xCE) << frame;
      } else if (c == col + 6) {
        EXPECT_EQ(ch, 0xDE) << frame;
      } else {
        // The sight's four outer cells on each side fall here too, as they have the line's own
        // glyph.
        EXPECT_EQ(ch, 0xDC) << "frame " << frame << " column " << c;
      }
    }
  }
}

}  // namespace
}  // namespace korvand::testing
