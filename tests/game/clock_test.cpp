// The game clock: it counts frames in single precision.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

// The length adds up as 1 + 59 * 10 + 3 = 594 frames. A frame's end is recorded when the next one
// begins, so 593 is the last that can be looked up here.
TEST(Clock, AGameWithoutHitsLasts594FramesAndEndsShowing0Blinking) {
  Harness run;
  run.PassTitleAndInstructions();
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(run.platform.frames_begun(), 594);

  // 60 once, each of 59 to 1 ten times, 0 three times.
  EXPECT_EQ(Text(run.End(1).screen, 1, 26, 29), " 60 ");
  EXPECT_EQ(Text(run.End(2).screen, 1, 26, 29), " 59 ");
  EXPECT_EQ(Text(run.End(11).screen, 1, 26, 29), " 59 ");
  EXPECT_EQ(Text(run.End(12).screen, 1, 26, 29), " 58 ");
  EXPECT_EQ(Text(run.End(591).screen, 1, 26, 28), " 1 ");
  EXPECT_EQ(Text(run.End(592).screen, 1, 26, 28), " 0 ");
  EXPECT_EQ(Text(run.End(593).screen, 1, 26, 28), " 0 ");
  EXPECT_EQ(run.End(593).screen.at(1, 27).fg, 27);
  EXPECT_NEAR(run.End(593).state.time_left, 0.700341f, 1e-6);
}

// A number n below 60 first shows in frame 2 + (59 - n) * 10, which gives 492 for 10 and 502 for
// 9. Colour 15 is the steady white, 27 the blinking one.
TEST(Clock, ShowsBrightWhiteDownTo11AndBlinksFromFrame492) {
  Harness run;
  run.PassTitleAndInstructions();
  run.Run(504);
  EXPECT_EQ(Text(run.End(491).screen, 1, 26, 29), " 11 ");
  EXPECT_EQ(run.End(491).screen.at(1, 27).fg, 15);
  EXPECT_EQ(Text(run.End(492).screen, 1, 26, 29), " 10 ");
  EXPECT_EQ(run.End(492).screen.at(1, 27).fg, 27);
  EXPECT_EQ(run.End(492).screen.at(1, 28).fg, 27);
  // The trailing blank wipes the old second digit.
  EXPECT_EQ(Text(run.End(502).screen, 1, 26, 29), " 9  ");
  // Only the clock may blink, not what stands to its left in row 1.
  for (int c = 1; c <= 24; ++c)
    EXPECT_NE(run.End(492).screen.at(1, c).fg, 27) << c;
}

TEST(Clock, EndsTheGameWithTheEndJingleInBackground) {
  Harness run;
  run.PassTitleAndInstructions();
  run.Run();
  const std::vector<int> jingle = {587, 659, 699, 659, 699, 659, 699, 784, 784};  // defefefgg
  const auto& tones = run.host.tones();
  ASSERT_GE(tones.size(), jingle.size());
  for (size_t i = 0; i < jingle.size(); ++i) {
    // Counted back from the last tone, so tones played earlier in the game would not shift the
    // comparison.
    const auto& tone = tones[tones.size() - jingle.size() + i];
    EXPECT_EQ(tone.frequency, jingle[i]) << i;
    // A unit is 2500 microseconds, 1/400 s, so each note lasts 0.2175 s.
    EXPECT_EQ(tone.length, 87 * 2500);
  }
  // The game-over screen is drawn while it plays.
  EXPECT_LT(run.host.Now(), tones.back().start);
  EXPECT_EQ(Trimmed(run.screen(), 1), "Your score was  0");
}

}  // namespace
}  // namespace korvand::testing
