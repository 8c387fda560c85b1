// The length of a game: 594 frames, and 300 more for each time bonus,
// whichever frames the bonuses fall in.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kF10;
using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kUp;

float Points(float kind) {
  return kind == 1 ? 700 : kind == 2 ? 300 : 100;
}

// Where the current ship's left end will be after the move of frame `at`,
// seen as frame `now` begins; false when it leaves the screen before.
bool ShipColumnAt(const GameState& s, long now, long at, float& col) {
  col = s.ship_col;
  for (long frame = now; frame <= at; ++frame) {
    col += s.ship_step;
    if (col < 3 || col > 70)
      return false;
  }
  return true;
}

// Fires only while the hit keeps the bonuses below `most`.
void FireForBonuses(Harness& run, int most) {
  FireWhenSure(run);
  run.on_frame = [&run, most, fire = run.on_frame](long frame) {
    if (run.state().bonus_count < most)
      fire(frame);
  };
}

class BonusCount : public ::testing::TestWithParam<int> {};

TEST_P(BonusCount, EachBonusLengthensTheGameBy300Frames) {
  const int bonuses = GetParam();
  Harness run;
  run.PassTitleAndInstructions();
  FireForBonuses(run, bonuses);
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(run.frames.back().state.bonus_count, bonuses);
  EXPECT_EQ(run.platform.frames_begun(), 594 + 300 * bonuses);
}

INSTANTIATE_TEST_SUITE_P(Games, BonusCount, ::testing::Values(0, 1, 2, 3));

// The gunner brings the score just below 3000, then steers the sight so
// that a hit lands in frame 594, the last frame of a game without bonuses.
TEST(GameLength, ABonusInWhatWouldHaveBeenTheLastFrameStillAdds300Frames) {
  constexpr long kLastFrame = 594;
  Harness run;
  run.PassTitleAndInstructions();
  float goal = -1;      // sight column to fire from
  long fire_frame = 0;  // frame to fire in
  run.on_frame = [&](long frame) {
    const GameState& s = run.state();
    if (s.ship_row == 1 || s.torpedo_live != 0)
      return;
    const float len = static_cast<float>(run.game.sprites().at(s.ship_kind, 1).size());
    if (frame < 520) {
      // Warm up, staying below the first limit.
      const long to_lane = static_cast<long>((20 - s.ship_row) / 2);
      float col;
      const float target = s.sight_col + 5;
      if (s.score + Points(s.ship_kind) < 3000 && ShipColumnAt(s, frame, frame + to_lane, col) &&
          col <= target && target <= col + len - 1)
        run.host.Press(kF10);
      return;
    }
    if (fire_frame == 0 && s.score + Points(s.ship_kind) >= 3000) {
      // Plan: a torpedo column under the ship in the last frame, within reach.
      const long to_lane = static_cast<long>((20 - s.ship_row) / 2);
      const long fire = kLastFrame - to_lane;
      float col;
      if (fire > frame && ShipColumnAt(s, frame, kLastFrame, col)) {
        for (float sight = 3; sight <= 67; sight += 4) {
          if (sight + 5 >= col && sight + 5 <= col + len - 1 &&
              std::abs(sight - s.sight_col) / 4 <= fire - frame) {
            goal = sight;
            fire_frame = fire;
            break;
          }
        }
      }
    }
    if (fire_frame == 0)
      return;
    if (s.sight_col < goal) {
      run.host.Press(kRight);
    } else if (s.sight_col > goal) {
      run.host.Press(kLeft);
    } else {
      run.host.Press(kUp);
      if (frame == fire_frame)
        run.host.Press(kF10);
    }
  };
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  ASSERT_NE(fire_frame, 0) << "no ship could be reached for the last frame";
  const FrameEnd& last = run.End(kLastFrame);
  EXPECT_EQ(run.End(kLastFrame - 1).state.bonus_count, 0);
  EXPECT_EQ(last.state.bonus_count, 1);
  // The bonus comes before the clock's test: 30 shown in that frame, in white.
  EXPECT_EQ(Text(last.screen, 1, 26, 29), " 30 ");
  EXPECT_EQ(last.screen.at(1, 27).fg, 15);
  EXPECT_EQ(run.platform.frames_begun(), kLastFrame + 300);
}

}  // namespace
}  // namespace korvand::testing
