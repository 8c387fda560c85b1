// The soak's checks must see a fault: each case takes a real screen of play
// and breaks one rule, as a faulty game would.
#include "tests/soak/screen_checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/game/harness.h"
#include "tests/soak/ship_oracle.h"

namespace korvand::soak {
namespace {

using testing::Harness;

// A frame of a real game with a ship crossing and a torpedo climbing.
class RealFrame : public ::testing::Test {
 protected:
  // Plays a real game with F10 pressed at frame 3 and keeps the end of frame 10. The assertions
  // are preconditions of the fault cases, which need a torpedo under way, its glyph on the screen
  // and a ship on a lane; if one fails, the test body does not run.
  void SetUp() override {
    run.PassTitleAndInstructions();
    run.host.PressAtFrame(3, platform::keys::kF10);
    ASSERT_EQ(run.Run(12), testing::Ended::kStopped);
    frame = run.End(10);
    // Frame 10 showed the time as it stood at the end of frame 9, before taking off its own 0.1.
    shown = run.End(9).state.time_left;
    ASSERT_EQ(frame.state.torpedo_live, 1);
    ASSERT_EQ(frame.screen
                  .at(static_cast<int>(frame.state.torpedo_row),
                      static_cast<int>(frame.state.torpedo_col))
                  .ch,
              186);
    ASSERT_NE(frame.state.ship_row, 1);
  }
  std::string Check() {
    return CheckFrameEnd(frame.screen, frame.state, run.game.sprites(), shown);
  }

  Harness run;
  testing::FrameEnd frame;
  float shown = 0;
};

// The baseline for the cases below: an empty report here means that a report there comes from the
// change made.
TEST_F(RealFrame, PassesAsPlayed) {
  EXPECT_EQ(Check(), "");
}

struct Fault {
  const char* name;
  std::function<void(Screen&, GameState&, float&)> apply;
  const char* reported;  // a part of the report
};

// Each case gets its own fixture, and so a freshly played game to alter.
class BrokenFrame : public RealFrame, public ::testing::WithParamInterface<Fault> {};

TEST_P(BrokenFrame, IsReported) {
  GetParam().apply(frame.screen, frame.state, shown);
  const std::string problem = Check();
  // Findings keeps just the first problem, so a change must not trip an earlier check with a
  // different message. An empty report fails here too.
  EXPECT_NE(problem.find(GetParam().reported), std::string::npos)
      << GetParam().name << ": [" << problem << "]";
}

// The values are chosen to reach the check they aim at. A score of 700 is a multiple of 100 below
// 3000, so it passes the score and bonus_count rules and is caught by the printed digits.
// GoogleTest allows no blanks in the case names.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFrame,
    ::testing::Values(
        Fault{"SecondTorpedoGlyph", [](Screen& sc, GameState&, float&) { sc.at(15, 3).ch = 186; },
              "torpedo glyph"},
        Fault{"GlyphOfAnEndedTorpedo", [](Screen&, GameState& s, float&) { s.torpedo_live = 0; },
              "torpedo glyph"},
        Fault{"HiddenTorpedoWithNoShipOnItsRow",
              [](Screen& sc, GameState& s, float&) {
                // The ship check runs first, so this report is reached when the ship's text
                // already stands on the lane set here. A lane other than the torpedo's rules out a
                // ship having wiped the glyph.
                sc.at(static_cast<int>(s.torpedo_row), static_cast<int>(s.torpedo_col)).ch = 32;
                s.ship_row = s.torpedo_row == 4 ? 6 : 4;
              },
              "is not drawn"},
        Fault{"BrokenBottomLine", [](Screen& sc, GameState&, float&) { sc.at(23, 1).ch = 32; },
              "bottom line broken"},
        Fault{"SightOffItsColumns", [](Screen&, GameState& s, float&) { s.sight_col += 1; },
              "sight_col"},
        Fault{"SightPastTheEdge", [](Screen&, GameState& s, float&) { s.sight_col = 71; },
              "sight_col"},
        Fault{"ScoreNotAMultipleOf100", [](Screen&, GameState& s, float&) { s.score = 750; },
              "multiple of 100"},
        Fault{"BonusWithoutTheScore", [](Screen&, GameState& s, float&) { s.bonus_count = 1; },
              "bonus_count"},
        Fault{"ScoreNotShown", [](Screen&, GameState& s, float&) { s.score = 700; },
              "score: row 1"},
        Fault{
            "SecondShip",
            [](Screen& sc, GameState& s, float&) { sc.at(s.ship_row == 10 ? 8 : 10, 30).ch = '<'; },
            "stray character"},
        Fault{"ShipTextTorn",
              [](Screen& sc, GameState& s, float&) {
                sc.at(static_cast<int>(s.ship_row), static_cast<int>(s.ship_col)).ch = 32;
              },
              "ship"},
        Fault{"ShipOffItsLane", [](Screen&, GameState& s, float&) { s.ship_row = 5; }, "ship_row"},
        Fault{"ClockShowsAnotherValue", [](Screen&, GameState&, float& t) { t -= 1; }, "clock"},
        Fault{"ClockInTheWrongColour", [](Screen& sc, GameState&, float&) { sc.at(1, 27).fg = 27; },
              "clock colour"},
        Fault{"Row24Written", [](Screen& sc, GameState&, float&) { sc.at(24, 80).ch = 'x'; },
              "row 24"},
        Fault{"CursorShown", [](Screen& sc, GameState&, float&) { sc.cursor_visible = true; },
              "cursor"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first frame of a game must begin from the starting state on a
// freshly drawn playfield.
class FirstFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    run.PassTitleAndInstructions();
    // CheckFirstFrameStart needs the moment before frame 1 draws anything, so screen and state are
    // copied inside the callback; the run then goes on and changes the originals.
    run.host.OnFrame([this](long frame) {
      if (frame == 1) {
        screen = run.platform.screen();
        state = run.game.state();
      }
    });
    run.Run(2);
  }
  std::string Check() { return CheckFirstFrameStart(screen, state, run.game.sprites()); }

  Harness run;
  Screen screen;
  GameState state;
};

TEST_F(FirstFrame, PassesAsPlayed) {
  EXPECT_EQ(Check(), "");
}

TEST_F(FirstFrame, ReportsWhatALastGameCouldLeaveBehind) {
  // The lambdas change the fixture's members, which Check reads. A live torpedo on row 14 fits
  // neither accepted start, ready or just fired on row 22.
  const std::vector<std::pair<std::function<void()>, const char*>> faults = {
      {[&] { state.time_left = 59.9f; }, "time_left"},
      {[&] { state.score = 700; }, "score"},
      {[&] { state.bonus_count = 1; }, "bonus_count"},
      {[&] { state.random_arg = 5; }, "random_arg"},
      {[&] { state.ship_row = 6; }, "ship_row"},
      {[&] { state.sight_col = 39; }, "sight_col"},
      {[&] { state.torpedo_live = 1, state.torpedo_row = 14; }, "torpedo"},
      {[&] { screen.at(6, 30).ch = 'P'; }, "cleared playfield"},
      {[&] { screen.at(1, 27).ch = '5'; }, "top line"},
      {[&] { screen.at(23, 40).ch = 206; }, "bottom line"},
  };
  // Restored before each entry, so no report can come from the change before it.
  const Screen clean_screen = screen;
  const GameState clean_state = state;
  for (const auto& [apply, reported] : faults) {
    screen = clean_screen;
    state = clean_state;
    apply();
    const std::string problem = Check();
    EXPECT_NE(problem.find(reported), std::string::npos) << reported << ": [" << problem << "]";
  }
}

TEST(GameOverQuestion, ReportsAWrongScoreAMixOfColoursAndLeftovers) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(5, platform::keys::kF1);
  Screen asked;
  // The screen is copied while the question stands, because the program clears it on its way out.
  testing::WhenAsked(run, [&](platform::Micros) { asked = run.platform.screen(); });
  run.Run();
  GameState state = run.game.state();
  EXPECT_EQ(CheckGameOverQuestion(asked, state), "");

  Screen screen = asked;
  state.score = 100;
  EXPECT_NE(CheckGameOverQuestion(screen, state).find("final score"), std::string::npos);
  // The score is put right again, or its report would come first and hide the one about colour.
  state.score = 0;
  screen.at(2, 5).fg = 15;
  EXPECT_NE(CheckGameOverQuestion(screen, state).find("question colour"), std::string::npos);
  screen = asked;
  screen.at(10, 40).ch = 186;
  EXPECT_NE(CheckGameOverQuestion(screen, state).find("game-over screen"), std::string::npos);
}

// The oracle explains a first ship only from the seconds and the kept low byte.
TEST(ShipOracle, TakesTheFirstShipOfTheSecondAndRefusesAnyOther) {
  const testing::ShipDraw first = testing::FirstShip(7);
  ShipOracle oracle;
  oracle.Seed(7, {0});
  // Spawn takes the lane before its 4 is added, which is how the soak sees ship_row when a ship
  // enters.
  EXPECT_TRUE(oracle.Spawn(first.kind, first.heading, first.lane - 4));
  ShipOracle other;
  other.Seed(7, {0});
  // Offsets 0, 2, 4 and 6 stand for lanes 4 to 10. Adding 2 modulo 8 picks another real lane, with
  // 6 wrapping to 0, so the refusal is about the draw and not the range.
  EXPECT_FALSE(other.Spawn(first.kind, first.heading, (first.lane - 4 + 2) % 8));
  ShipOracle seeded_late;
  seeded_late.Seed(8, {0});
  const testing::ShipDraw at_8 = testing::FirstShip(8);
  EXPECT_TRUE(seeded_late.Spawn(at_8.kind, at_8.heading, at_8.lane - 4));
}

}  // namespace
}  // namespace korvand::soak
