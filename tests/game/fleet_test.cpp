// The fleet: random kind, heading and lane, the crossing, and the edges.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

const char* const kSprites[3][2] = {{"<Pt", "Pt>"}, {"<Sub+", "+Sub>"}, {"\\Tanker/", "\\Tanker/"}};

struct Crossing {
  int kind, heading;
  int first_col, step;
  int frames_shown;
};

class FleetCrossing : public ::testing::TestWithParam<Crossing> {};

// Each kind and heading, from a second whose first ship is that one.
TEST_P(FleetCrossing, ShowsTheColumnSequenceAndLeavesUnseen) {
  const Crossing& c = GetParam();
  int second = SecondFor(c.kind, c.heading);
  ASSERT_GE(second, 0);
  const int lane = FirstShip(second).lane;
  Harness run(TimeOfDay(10, 15, second));
  run.PassTitleAndInstructions();
  run.Run(c.frames_shown + 3);

  const std::string sprite = kSprites[c.kind - 1][c.heading - 1];
  for (int frame = 1; frame <= c.frames_shown; ++frame) {
    const FrameEnd& end = run.End(frame);
    const int col = c.first_col + (frame - 1) * c.step;
    EXPECT_EQ(end.state.ship_col, col) << frame;
    EXPECT_EQ(end.state.ship_row, lane) << frame;
    std::string row = Row(end.screen, lane);
    std::string expected = std::string(col - 1, ' ') + sprite;
    expected += std::string(80 - expected.size(), ' ');
    EXPECT_EQ(row, expected) << "frame " << frame;
  }
  // It leaves in the next frame: drawn at its last column and erased again
  // at once, so the lane is blank and the next frame brings a new ship.
  const FrameEnd& left = run.End(c.frames_shown + 1);
  EXPECT_EQ(left.state.ship_row, 1);
  EXPECT_EQ(left.state.ship_col, c.first_col + c.frames_shown * c.step);
  EXPECT_EQ(Trimmed(left.screen, lane), "");
  EXPECT_NE(run.End(c.frames_shown + 2).state.ship_row, 1);
}

INSTANTIATE_TEST_SUITE_P(KindsAndHeadings, FleetCrossing,
                         ::testing::Values(Crossing{1, 1, 68, -3, 22}, Crossing{1, 2, 5, 3, 22},
                                           Crossing{2, 1, 69, -2, 34}, Crossing{2, 2, 4, 2, 34},
                                           Crossing{3, 1, 70, -1, 68}, Crossing{3, 2, 3, 1, 68}));

// The first ship follows from the generator's first three values after the
// seed, in the order kind, heading, lane.
TEST(Fleet, TheFirstShipComesFromThreeSuccessiveRandomValues) {
  for (int second : {5, 0, 33, 20}) {
    ShipDraw expected = FirstShip(second);
    Harness run(TimeOfDay(9, 0, second));
    run.PassTitleAndInstructions();
    run.Run(2);
    const GameState& s = run.End(1).state;
    EXPECT_EQ(s.ship_kind, expected.kind) << second;
    EXPECT_EQ(s.ship_heading, expected.heading) << second;
    EXPECT_EQ(s.ship_row, expected.lane) << second;
    EXPECT_EQ(s.ship_step, (expected.heading == 1 ? -1 : 1) * (4 - expected.kind)) << second;
  }
}

TEST(Fleet, APtBoatMovingRightOnLane10StartsAtColumn2AndShowsAt5) {
  int second = SecondFor(1, 2, 10);
  ASSERT_GE(second, 0);
  Harness run(TimeOfDay(10, 15, second));
  run.PassTitleAndInstructions();
  run.Run(2);
  EXPECT_EQ(run.End(1).state.ship_step, 3);
  EXPECT_EQ(Text(run.End(1).screen, 10, 1, 8), "    Pt> ");
}

TEST(Fleet, ATankerMovingLeftOnLane4ShowsAtColumns70To77) {
  int second = SecondFor(3, 1, 4);
  ASSERT_GE(second, 0);
  Harness run(TimeOfDay(10, 15, second));
  run.PassTitleAndInstructions();
  run.Run(2);
  EXPECT_EQ(Text(run.End(1).screen, 4, 69, 78), " \\Tanker/ ");
}

TEST(Fleet, RandomArgGrowsByOneForEachShip) {
  Harness run;
  run.PassTitleAndInstructions();
  run.Run(300);
  int ships = 0;
  for (long frame = 1; frame < 300; ++frame) {
    bool entered = frame == 1 || run.End(frame - 1).state.ship_row == 1;
    ships += entered;
    EXPECT_EQ(run.End(frame).state.random_arg, ships + 1) << frame;
  }
  EXPECT_GT(ships, 4);
}

}  // namespace
}  // namespace korvand::testing
