// The torpedo: its flight, its end at the top, and when F10 fires or is spent.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kF10;
using platform::keys::kLeft;
using platform::keys::kRight;

constexpr std::uint8_t kTorpedo = 0xBA;

// Rows of column `col` that show the torpedo.
std::vector<int> TorpedoRows(const Screen& screen, int col) {
  std::vector<int> rows;
  for (int row = 2; row <= 22; ++row) {
    if (screen.at(row, col).ch == kTorpedo)
      rows.push_back(row);
  }
  return rows;
}

// The first ship of every run fired at from column 40 in frame 1 is still
// far from that column when the torpedo crosses the lanes, so nothing is hit.
TEST(Torpedo, ClimbsTwoRowsAFrameEndsWithANoteAndTheCrosshairReturns) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kF10);
  run.Run(14);

  for (long frame = 1; frame <= 10; ++frame) {
    const FrameEnd& end = run.End(frame);
    EXPECT_EQ(TorpedoRows(end.screen, 40), std::vector<int>{22 - 2 * static_cast<int>(frame)})
        << frame;
    EXPECT_EQ(end.screen.at(22 - 2 * frame, 40).fg, 15);
    EXPECT_EQ(Text(end.screen, 23, 35, 45), kSightEmpty) << frame;
  }
  // The eleventh step ends it: no glyph left; the sight is drawn before the
  // torpedo step, so the crosshair is back one frame later.
  EXPECT_EQ(TorpedoRows(run.End(11).screen, 40), std::vector<int>{});
  EXPECT_EQ(run.End(11).state.torpedo_live, 0);
  EXPECT_EQ(run.End(11).state.torpedo_row, 22);
  EXPECT_EQ(Text(run.End(11).screen, 23, 35, 45), kSightEmpty);
  EXPECT_EQ(Text(run.End(12).screen, 23, 35, 45), kSightArmed);

  // The shot's 50 Hz tone at once, the end note (110 Hz) in frame 11.
  ASSERT_EQ(run.host.tones().size(), 2u);
  EXPECT_EQ(run.host.tones()[0].frequency, 50);
  EXPECT_EQ(run.host.tones()[0].start, 0);
  EXPECT_EQ(run.host.tones()[0].length, 8 * 22 * 2500);
  EXPECT_EQ(run.host.tones()[1].frequency, 110);
  EXPECT_EQ(run.host.tones()[1].start, run.End(10).time);
  EXPECT_EQ(run.host.tones()[1].length, 10 * 2500);
}

TEST(Torpedo, FiresFromTheCrosshairColumnAndKeepsItsColumn) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kLeft);
  run.host.PressAtFrame(9, kF10);  // the sight is at 3 from frame 8
  run.host.PressAtFrame(10, kRight);
  run.Run(14);
  EXPECT_EQ(run.End(9).state.torpedo_col, 8);
  EXPECT_EQ(TorpedoRows(run.End(13).screen, 8), std::vector<int>{12});
  EXPECT_EQ(run.End(13).state.sight_col, 19);
}

TEST(Torpedo, FiresInColumn72FromTheRightEdge) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kRight);
  run.host.PressAtFrame(9, kF10);
  run.Run(10);
  EXPECT_EQ(run.End(9).state.torpedo_col, 72);
}

TEST(Torpedo, F10WhileATorpedoClimbsIsSpentWithoutATone) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kF10);
  run.host.PressAtFrame(4, kF10);
  run.Run(30);
  EXPECT_EQ(CountTones(run.host, 50), 1);
  EXPECT_EQ(run.End(4).state.torpedo_row, 14);
  for (long frame = 12; frame < 30; ++frame)
    EXPECT_EQ(run.End(frame).state.torpedo_live, 0);
}

// F10 pressed while the torpedo ends at the top waits for the end's last
// write and fires from row 22 at once; pressed right after the end note it
// finds the torpedo still under way and is spent.
TEST(Torpedo, F10RightAfterTheEndNoteIsSpent) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kF10);
  bool pressed = false;
  run.host.OnStepBoundary([&] {
    const GameState& s = run.state();
    // Inside the end: the note has sounded and the torpedo is not yet over.
    if (!pressed && run.host.tones().size() == 2 && s.torpedo_live == 1) {
      pressed = true;
      run.host.Press(kF10);
    }
  });
  run.Run(14);
  ASSERT_TRUE(pressed);
  // The press at the boundary right after the note is spent.
  EXPECT_EQ(CountTones(run.host, 50), 1);
  EXPECT_EQ(run.End(11).state.torpedo_live, 0);
}

TEST(Torpedo, F10DuringTheIndivisibleEndFiresRightAfterIt) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(1, kF10);
  bool pressed = false;
  run.host.OnStepBoundary([&] {
    const GameState& s = run.state();
    // The end's writes run without a boundary; a press that arrives during
    // them is first seen at the boundary that follows the whole end.
    if (!pressed && s.torpedo_live == 0 && run.host.tones().size() == 2) {
      pressed = true;
      run.host.Press(kF10);
    }
  });
  run.Run(14);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(CountTones(run.host, 50), 2);
  EXPECT_EQ(run.End(11).state.torpedo_live, 1);
  EXPECT_EQ(run.End(11).state.torpedo_row, 22);
  EXPECT_EQ(TorpedoRows(run.End(11).screen, 40), std::vector<int>{});
  EXPECT_EQ(TorpedoRows(run.End(12).screen, 40), std::vector<int>{20});
  EXPECT_EQ(Text(run.End(12).screen, 23, 35, 45), kSightEmpty);
}

}  // namespace
}  // namespace korvand::testing
