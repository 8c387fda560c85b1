// The start of a game: the playfield's fixed parts, the starting state, and
// what a replayed game carries over.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kEnter;
using platform::keys::kF1;
using platform::keys::kF10;

// Holds for the state before a game's first frame has run. Row 1 stands for no ship under way: the
// lanes are rows 4 to 10, and a hit puts the ship back to row 1 as well.
void ExpectStartingState(const GameState& s) {
  EXPECT_EQ(s.sight_col, 35);
  EXPECT_EQ(s.sight_step, 0);
  EXPECT_EQ(s.ship_row, 1);
  EXPECT_EQ(s.time_left, 60);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.torpedo_live, 0);
  EXPECT_EQ(s.bonus_count, 0);
  EXPECT_EQ(s.random_arg, 1);
  EXPECT_EQ(s.sight_shape, kSightArmed);
  EXPECT_EQ(s.sight_armed, kSightArmed);
  EXPECT_EQ(s.sight_empty, kSightEmpty);
  EXPECT_EQ(s.torpedo_shape, "\xBA");
}

TEST(StartGame, FirstFrameShowsTheTopLineTheBottomLineTheSightAndAShip) {
  Harness run;
  run.PassTitleAndInstructions();
  ASSERT_EQ(run.Run(2), Ended::kStopped);
  const Screen& screen = run.End(1).screen;

  EXPECT_EQ(Text(screen, 1, 1, 9), "  score  ");
  EXPECT_EQ(screen.at(1, 3).fg, 7);
  // The starting 0 stands in column 10 itself, whereas a score printed after a hit has its leading
  // blank there.
  EXPECT_EQ(screen.at(1, 10).ch, '0');
  EXPECT_EQ(screen.at(1, 10).fg, 15);
  EXPECT_EQ(Text(screen, 1, 20, 23), "Time");
  EXPECT_EQ(screen.at(1, 20).fg, 7);
  EXPECT_EQ(Text(screen, 1, 26, 29), " 60 ");
  EXPECT_EQ(screen.at(1, 27).fg, 15);

  // String positions count from 0: the sight's 11 cells at 34 to 44 are columns 35 to 45, which
  // leaves 34 cells of line before it and 35 after it.
  std::string bottom = Row(screen, 23);
  EXPECT_EQ(bottom.substr(0, 34), std::string(34, '\xDC'));
  EXPECT_EQ(bottom.substr(34, 11), kSightArmed);
  EXPECT_EQ(bottom.substr(45), std::string(35, '\xDC'));
  for (int c = 1; c <= 80; ++c)
    EXPECT_EQ(screen.at(23, c).fg, 7) << c;

  // 7 is the second of the harness's default time of day, 10:15:07; another default needs another
  // number here.
  ShipDraw ship = FirstShip(7);
  const std::string drawn = Trimmed(screen, ship.lane);
  EXPECT_NE(drawn.find_first_not_of(' '), std::string::npos) << "no ship on lane " << ship.lane;
  for (int lane : {4, 6, 8, 10}) {
    if (lane != ship.lane) {
      EXPECT_EQ(Trimmed(screen, lane), "") << lane;
    }
  }
}

// The hook sees the state as each frame begins, before that frame changes it. Row 1 alone would
// also match the frame after a hit, so the full clock is asked for too, which leaves one match per
// game.
TEST(StartGame, EveryGameStartsFromTheSameState) {
  Harness run;
  std::vector<GameState> starts;
  run.on_frame = [&](long frame) {
    if (run.state().ship_row == 1 && run.state().time_left == 60)
      starts.push_back(run.state());
    (void)frame;
  };
  run.PassTitleAndInstructions();
  // The first game: fire, move, then F1 with the torpedo under way.
  run.host.PressAtFrame(3, platform::keys::kRight);
  run.host.PressAtFrame(5, kF10);
  run.host.PressAtFrame(8, kF1);
  // Play again; Enter for the second game's instructions.
  run.host.TypeAt(5 * kSecond, "y\r\r");
  run.host.PressAt(6 * kSecond, kF1);
  EXPECT_EQ(run.Run(), Ended::kScriptRanOut);

  ASSERT_EQ(starts.size(), 2u);
  for (const GameState& s : starts)
    ExpectStartingState(s);
}

TEST(StartGame, ATorpedoUnderWayWhenAGameEndsIsGoneInTheNext) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(2, kF10);
  run.host.PressAtFrame(4, kF1);
  run.host.TypeAt(5 * kSecond, "y\r\r");
  long first_frame_of_second_game = 0;
  // Frames are counted over the whole run, not per game, so the first one to begin after frame 4,
  // where F1 ended the first game, belongs to the second.
  run.on_frame = [&](long frame) {
    if (frame > 4 && first_frame_of_second_game == 0)
      first_frame_of_second_game = frame;
  };
  // Two seconds after the answer, so that the second game's first frame has ended and been
  // recorded before F1 stops it.
  run.host.PressAt(7 * kSecond, kF1);
  run.Run();
  ASSERT_GT(first_frame_of_second_game, 0);
  const FrameEnd& first = run.End(first_frame_of_second_game);
  EXPECT_EQ(first.state.torpedo_live, 0);
  EXPECT_EQ(Text(first.screen, 23, 35, 45), kSightArmed);
  // Column 40 is the torpedo's column for a sight at 35, and rows 2 to 22 are its whole way up.
  for (int row = 2; row <= 22; ++row)
    EXPECT_NE(first.screen.at(row, 40).ch, 0xBA) << row;
}

// Only the seconds of the time of day seed the generator.
TEST(StartGame, TheSeedComesFromTheSecondsOnly) {
  // The four values are compared as one, so two seeds count as different if any of them differs.
  auto first_ship = [](Micros time_of_day) {
    Harness run(time_of_day);
    run.PassTitleAndInstructions();
    run.Run(2);
    const GameState& s = run.End(1).state;
    return std::vector<float>{s.ship_kind, s.ship_heading, s.ship_row, s.ship_col};
  };
  EXPECT_EQ(first_ship(TimeOfDay(10, 15, 7)), first_ship(TimeOfDay(11, 42, 7)));
  // Seconds 7 and 8 draw different first ships.
  EXPECT_NE(first_ship(TimeOfDay(10, 15, 7)), first_ship(TimeOfDay(10, 15, 8)));
}

}  // namespace
}  // namespace korvand::testing
