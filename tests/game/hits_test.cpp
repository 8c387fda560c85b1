// Hits: read back from the screen, the explosion and its notes, the score
// and the time bonuses.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kF1;
using platform::keys::kF10;
using platform::keys::kLeft;
using platform::keys::kUp;

constexpr Micros kUnit = 2500;

// A tanker moving left on lane 4 covers columns 71 - k to 78 - k after
// frame k; a torpedo fired as frame f begins from column 40 is on lane 4 in
// frame f + 8.
class TankerOnLane4 : public ::testing::Test {
 protected:
  TankerOnLane4() : run(TimeOfDay(10, 15, SecondFor(3, 1, 4))) { run.PassTitleAndInstructions(); }
  Harness run;
};

TEST_F(TankerOnLane4, AShipMovingOntoTheTorpedosCellIsHit) {
  run.host.PressAtFrame(23, kF10);  // frame 31: the tanker's left end moves onto column 40
  run.Run(33);
  EXPECT_EQ(run.End(30).state.score, 0);
  EXPECT_EQ(run.End(31).state.score, 100);
  EXPECT_EQ(run.End(31).state.ship_row, 1);
  EXPECT_EQ(run.End(31).state.torpedo_live, 0);
  EXPECT_EQ(Text(run.End(31).screen, 1, 10, 14), " 100 ");
}

TEST_F(TankerOnLane4, AShipMovingOffTheTorpedosCellIsNotHitAndHidesItForOneFrame) {
  run.host.PressAtFrame(31, kF10);  // frame 39: the tanker's right end moves off column 40
  run.Run(42);
  EXPECT_EQ(run.End(39).state.score, 0);
  EXPECT_EQ(run.End(39).state.torpedo_live, 1);
  EXPECT_EQ(run.End(39).screen.at(4, 40).ch, ' ');
  EXPECT_EQ(Text(run.End(39).screen, 4, 32, 39), "\\Tanker/");
  EXPECT_EQ(run.End(40).screen.at(2, 40).ch, 0xBA);
  EXPECT_EQ(run.End(41).state.score, 0);
}

TEST_F(TankerOnLane4, TheExplosionCoversExactlyTheShipEachShadeWithItsNote) {
  // The sight to column 19 (torpedo column 24); the tanker is at 20 in frame 51.
  run.host.PressAtFrame(1, kLeft);
  run.host.PressAtFrame(5, kUp);
  run.host.PressAtFrame(43, kF10);
  run.host.RecordScreens(true);
  run.Run(53);
  ASSERT_EQ(run.End(51).state.score, 100);
  const Micros hit_time = run.End(50).time;

  // Each note is foreground: the screen is shown with its shade while it plays.
  const std::uint8_t shades[] = {0xDB, 0xB2, 0xB1, 0xB0};
  const int notes[] = {73, 82, 87, 98};  // D, E, F, G of octave 0
  std::vector<const ScriptedHost::Shown*> explosion;
  for (const auto& shown : run.host.shown()) {
    if (shown.time >= hit_time && shown.screen.at(4, 20).ch != ' ' &&
        shown.screen.at(4, 20).ch != '\\')
      explosion.push_back(&shown);
  }
  ASSERT_EQ(explosion.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const Screen& screen = explosion[i]->screen;
    EXPECT_EQ(Text(screen, 4, 20, 27), std::string(8, static_cast<char>(shades[i]))) << i;
    EXPECT_EQ(screen.at(4, 19).ch, ' ');
    EXPECT_EQ(screen.at(4, 28).ch, ' ');
    for (int c = 20; c <= 27; ++c)
      EXPECT_EQ(screen.at(4, c).fg, 15);
    EXPECT_EQ(explosion[i]->time, hit_time + i * 11 * kUnit) << i;
  }
  std::vector<platform::Tone> after;
  for (const auto& tone : run.host.tones())
    if (tone.start >= hit_time)
      after.push_back(tone);
  ASSERT_GE(after.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i].frequency, notes[i]);
    EXPECT_EQ(after[i].start, hit_time + i * 11 * kUnit);
    EXPECT_EQ(after[i].length, 10 * kUnit);
  }
  // Then the 38 Hz tone, queued once the last note has played.
  EXPECT_EQ(after[4].frequency, 38);
  EXPECT_EQ(after[4].start, hit_time + 44 * kUnit);
  EXPECT_EQ(after[4].length, 88 * kUnit);

  // Wiped with nine blanks, the score in bright white from column 10.
  const Screen& end = run.End(51).screen;
  EXPECT_EQ(Text(end, 4, 19, 29), std::string(11, ' '));
  EXPECT_EQ(Text(end, 1, 10, 14), " 100 ");
  EXPECT_EQ(end.at(1, 11).fg, 15);
  // The next frame brings a new ship and the crosshair.
  EXPECT_NE(run.End(52).state.ship_row, 1);
  EXPECT_EQ(run.End(52).screen.at(23, 24).ch, 0xCE);
}

TEST_F(TankerOnLane4, F10DuringTheExplosionIsSpent) {
  run.host.PressAtFrame(23, kF10);
  bool pressed = false;
  run.host.OnStepBoundary([&] {
    if (!pressed && !run.host.tones().empty() && run.host.tones().back().frequency == 73) {
      pressed = true;
      run.host.Press(kF10);
    }
  });
  run.Run(40);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(CountTones(run.host, 50), 1);
  EXPECT_EQ(run.End(35).state.torpedo_live, 0);
}

TEST_F(TankerOnLane4, F10RightAfterAHitFiresFromRow22OnceThe38HzTonePlayed) {
  run.host.PressAtFrame(23, kF10);
  bool pressed = false;
  run.host.OnStepBoundary([&] {
    const GameState& s = run.state();
    if (!pressed && s.torpedo_live == 0 && s.ship_row == 4 && !run.host.tones().empty() &&
        run.host.tones().back().frequency == 38) {
      pressed = true;
      run.host.Press(kF10);
    }
  });
  run.Run(34);
  ASSERT_TRUE(pressed);
  const auto& tones = run.host.tones();
  ASSERT_GE(tones.size(), 2u);
  const platform::Tone& shot = tones.back();
  const platform::Tone& boom = tones[tones.size() - 2];
  EXPECT_EQ(boom.frequency, 38);
  EXPECT_EQ(shot.frequency, 50);
  EXPECT_EQ(shot.start, boom.start + boom.length);
  EXPECT_EQ(run.End(31).state.score, 100);
  EXPECT_EQ(run.End(31).state.torpedo_live, 1);
  EXPECT_EQ(run.End(31).state.torpedo_row, 22);
  EXPECT_EQ(Text(run.End(32).screen, 23, 39, 41), "\xDD \xDE");
  EXPECT_EQ(run.End(32).screen.at(20, 40).ch, 0xBA);
}

TEST_F(TankerOnLane4, F1DuringTheExplosionShowsTheGameOverTextsInBrightWhite) {
  run.host.PressAtFrame(23, kF10);
  bool pressed = false;
  run.host.OnStepBoundary([&] {
    if (!pressed && !run.host.tones().empty() && run.host.tones().back().frequency == 73) {
      pressed = true;
      run.host.Press(kF1);
    }
  });
  EXPECT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(Trimmed(run.screen(), 1), "Your score was  0");
  EXPECT_EQ(run.screen().at(1, 1).fg, 15);
  EXPECT_EQ(run.screen().at(2, 3).fg, 15);
  EXPECT_EQ(run.platform.frames_begun(), 31);
}

TEST(Hits, APtBoatScores700ShownFromColumn10) {
  Harness run(TimeOfDay(10, 15, SecondFor(1, 1, 4)));
  run.PassTitleAndInstructions();
  FireWhenSure(run);
  run.Run(40);
  long hit = 0;
  for (long f = 1; f < 40 && !hit; ++f)
    if (run.End(f).state.score > 0)
      hit = f;
  ASSERT_GT(hit, 0);
  EXPECT_EQ(run.End(hit).state.score, 700);
  EXPECT_EQ(Text(run.End(hit).screen, 1, 1, 14), "  score   700 ");
  EXPECT_EQ(run.End(hit).screen.at(1, 11).fg, 15);
}

// A whole game of hits: each limit gives its bonus once, at the first hit
// that reaches it, with the jingle and 30 more on the clock.
TEST(Hits, TimeBonusesAt3000And6000And9000OnceEach) {
  Harness run;
  run.PassTitleAndInstructions();
  FireWhenSure(run);
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  ASSERT_GE(run.frames.back().state.score, 9000);

  std::vector<float> scores_at_bonus;
  for (size_t i = 1; i < run.frames.size(); ++i) {
    const GameState& before = run.frames[i - 1].state;
    const GameState& after = run.frames[i].state;
    if (after.bonus_count != before.bonus_count) {
      EXPECT_EQ(after.bonus_count, before.bonus_count + 1);
      EXPECT_FLOAT_EQ(after.time_left, before.time_left + 30 - 0.1f);
      scores_at_bonus.push_back(after.score);
      const int limit = 3000 * static_cast<int>(after.bonus_count);
      EXPECT_GE(after.score, limit);
      EXPECT_LT(before.score, limit);
    } else {
      EXPECT_FLOAT_EQ(after.time_left, before.time_left - 0.1f) << i;
    }
  }
  EXPECT_EQ(scores_at_bonus.size(), 3u);
  EXPECT_EQ(CountTones(run.host, 392), 3);  // the jingle's last note
  EXPECT_EQ(CountTones(run.host, 494), 9);
  EXPECT_EQ(run.platform.frames_begun(), 1494);
}

}  // namespace
}  // namespace korvand::testing
