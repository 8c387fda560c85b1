// The end of a game: the score, the play-again question, and the keys on it.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

using platform::keys::kF1;
using platform::keys::kF10;
using platform::keys::kRight;

// Trailing blanks are cut before the comparison but leading ones count, so the heading must stand
// at its exact indent.
bool ShowsInstructions(const Screen& screen) {
  return Trimmed(screen, 3) == "         Welcome to Kor-Vand (Version 1.0)";
}

// F1 as the second frame begins ends the first game at once.
Harness& QuitEarly(Harness& run) {
  // This only scripts the keys. Nothing plays until the caller calls Run, so more keys can still
  // be added after it.
  run.PassTitleAndInstructions();
  run.host.PressAtFrame(2, kF1);
  return run;
}

TEST(GameOver, AfterF1ShowsTheScoreAndTheQuestionWithoutAJingle) {
  Harness run;
  QuitEarly(run);
  // No answer is scripted, so the run ends while the question waits and the screen checked below
  // is the one left standing.
  EXPECT_EQ(run.Run(), Ended::kScriptRanOut);
  const Screen& screen = run.screen();
  // 18 characters of text and 62 blanks fill the 80 columns.
  EXPECT_EQ(Row(screen, 1), "Your score was  0 " + std::string(62, ' '));
  EXPECT_EQ(Text(screen, 2, 1, 21), "  try again? (Y/N)?  ");
  EXPECT_EQ(screen.cursor_row, 2);
  // The question ends in column 19 and one blank follows, so the first typed character goes into
  // column 21.
  EXPECT_EQ(screen.cursor_col, 21);
  EXPECT_TRUE(screen.cursor_visible);
  for (int row = 3; row <= 25; ++row)
    EXPECT_EQ(Trimmed(screen, row), "") << row;
  EXPECT_EQ(CountTones(run.host, 784), 0);  // no end jingle
}

TEST(GameOver, AfterTheClockTheTextsAreGreyWithTheJinglePlaying) {
  Harness run;
  run.PassTitleAndInstructions();
  run.Run();
  EXPECT_EQ(Trimmed(run.screen(), 1), "Your score was  0");
  EXPECT_EQ(run.screen().at(1, 1).fg, 7);
  // Column 3 holds the first letter of the question, after its two leading blanks.
  EXPECT_EQ(run.screen().at(2, 3).fg, 7);
  EXPECT_EQ(CountTones(run.host, 784), 2);
}

TEST(GameOver, TheScoresDigitsBeginInColumn17) {
  Harness run(TimeOfDay(10, 15, SecondFor(1, 1, 4)));
  run.PassTitleAndInstructions();
  FireWhenSure(run);
  // The capture copies the gunner before the assignment replaces it, so FireWhenSure has to be
  // called first. F1 is pressed at the first frame that begins with 1200 points or more.
  run.on_frame = [inner = run.on_frame, &run](long frame) {
    if (run.state().score >= 1200)
      run.host.Press(kF1);
    inner(frame);
  };
  run.Run();
  const std::string score = platform::NumberText(run.state().score);
  EXPECT_EQ(Text(run.screen(), 1, 1, 16), "Your score was  ");
  // The number's first character falls in column 16 and is dropped by substr(1). A text of five
  // characters therefore has its other four in columns 17 to 20, and column 21 must be blank.
  EXPECT_EQ(Text(run.screen(), 1, 17, 16 + score.size() - 1), score.substr(1));
  EXPECT_EQ(run.screen().at(1, 16 + score.size()).ch, ' ');
}

struct Answer {
  const char* typed;
  bool plays_again;
};

class ReplayAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(ReplayAnswer, OnlyAFirstCharacterYOrCapitalYPlaysAgain) {
  Harness run;
  QuitEarly(run);
  // Frame 2, where F1 ends the game, begins at 0.1 s, so by 1 s the question is already waiting.
  run.host.TypeAt(kSecond, std::string(GetParam().typed) + "\r");
  Ended ended = run.Run();
  if (GetParam().plays_again) {
    // The new game's instructions wait for an Enter that the script does not hold.
    EXPECT_EQ(ended, Ended::kScriptRanOut);
    EXPECT_TRUE(ShowsInstructions(run.screen()));
    EXPECT_EQ(run.screen().width, 80);
  } else {
    ASSERT_EQ(ended, Ended::kExit);
    EXPECT_EQ(run.status, 0);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(run.screen().at(row, col), (platform::Cell{32, 7, 0})) << row << "," << col;
      }
    }
    EXPECT_FALSE(run.host.sound_stops().empty());
  }
}

// Leading blanks are skipped before the first character is judged: "   y" plays again, while " n
// y" counts as n.
INSTANTIATE_TEST_SUITE_P(Answers, ReplayAnswer,
                         ::testing::Values(Answer{"y", true}, Answer{"Y", true},
                                           Answer{"yes", true}, Answer{"Yes", true},
                                           Answer{"   y", true}, Answer{"", false},
                                           Answer{"n", false}, Answer{"N", false},
                                           Answer{"no", false}, Answer{"x", false},
                                           Answer{" n y", false}));

TEST(GameOver, ExitingCutsOffAJingleStillPlaying) {
  Harness run;
  run.PassTitleAndInstructions();
  // Frame 594 begins after 593 tenths of a second, so the answer comes 0.1 s into the jingle.
  run.host.TypeAt(59 * kSecond + 400'000, "n\r");  // the jingle starts at 59.3 s
  ASSERT_EQ(run.Run(), Ended::kExit);
  ASSERT_FALSE(run.host.sound_stops().empty());
  // Tones are listed with the time they are due, so a stop earlier than the last start means that
  // notes were still to come.
  EXPECT_LT(run.host.sound_stops().back(), run.host.tones().back().start);
}

TEST(GameOver, AnAnswerWithACommaIsAskedAgainWithoutTheQuestion) {
  Harness run;
  QuitEarly(run);
  run.host.TypeAt(kSecond, "y, n\r");
  // The line begins with y, yet no new game starts: the run ends at the second prompt.
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(Trimmed(run.screen(), 2), "  try again? (Y/N)? y, n");
  EXPECT_EQ(Trimmed(run.screen(), 3), "Redo from start");
  EXPECT_EQ(Trimmed(run.screen(), 4), "?");
}

TEST(GameOver, F1DuringTheAnswerAfterTheClockStartsTheScreenAgain) {
  Harness run;
  run.PassTitleAndInstructions();
  run.host.PressAt(60 * kSecond, kF1);
  run.host.TypeAt(61 * kSecond, "y\r");  // not used: F1 is handled once it is entered
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(run.platform.frames_begun(), 594);
  EXPECT_EQ(Trimmed(run.screen(), 1), "Your score was  0");
  EXPECT_EQ(Trimmed(run.screen(), 2), "  try again? (Y/N)?");
  // One playing of the jingle has two notes of 784 Hz, so a repeat would make four.
  EXPECT_EQ(CountTones(run.host, 784), 2);  // the jingle played once
}

TEST(GameOver, F1DuringTheAnswerAfterF1EndsTheNextGameBeforeItsFirstFrame) {
  Harness run;
  QuitEarly(run);
  run.host.PressAt(kSecond, kF1);       // held: remembered
  run.host.TypeAt(2 * kSecond, "y\r");  // no effect on this screen: another game
  run.host.TypeAt(3 * kSecond, "\r");   // its instructions
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  // Both belong to the first game: frame 1, and frame 2, in which F1 ended it.
  EXPECT_EQ(run.platform.frames_begun(), 2);  // the second game never had a frame
  EXPECT_EQ(Trimmed(run.screen(), 1), "Your score was  0");
}

// The first game runs out of time, so F1's trap is on when the next game's
// instructions are shown.
TEST(GameOver, F1DuringAReplayedGamesInstructionsShowsTheScore0) {
  Harness run(TimeOfDay(10, 15, SecondFor(1, 1, 4)));
  run.PassTitleAndInstructions();
  FireWhenSure(run);
  // Bonuses can lengthen the first game, so the later keys are timed from the moment the question
  // appears. The gunner is removed so that it presses nothing in the replay.
  WhenAsked(run, [&](Micros now) {
    run.on_frame = nullptr;
    run.host.TypeAt(now + kSecond, "y\r");
    run.host.PressAt(now + 2 * kSecond, kF1);
    run.host.TypeAt(now + 3 * kSecond, "\r");
  });
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  // The first game did score, so the 0 on the screen can only be the new game's.
  ASSERT_GT(run.frames.back().state.score, 0);
  EXPECT_EQ(Trimmed(run.screen(), 1), "Your score was  0");
  EXPECT_EQ(run.screen().at(1, 1).fg, 15);  // the instructions' colour
  EXPECT_GE(run.platform.frames_begun(), 594);
  // The harness records a frame as the next one begins, so 594 frames begun would leave 593
  // records.
  EXPECT_EQ(run.platform.frames_begun(), static_cast<long>(run.frames.size()) + 1);
}

TEST(GameOver, InAReplayedGameF10DuringTheInstructionsFiresFromTheFirstFrame) {
  Harness run;
  QuitEarly(run);
  run.host.TypeAt(kSecond, "y\r");
  run.host.PressAt(2 * kSecond, kF10);
  run.host.PressAt(2 * kSecond, kRight);
  run.host.TypeAt(3 * kSecond, "\r");
  run.Run(5);
  // Frames are counted over the whole run. The first game used 1 and 2, so the replay opens with
  // frame 3.
  const FrameEnd& first = run.End(3);
  EXPECT_EQ(first.state.torpedo_live, 1);
  EXPECT_EQ(first.screen.at(20, 40).ch, 0xBA);
  // One press of Right moves the sight 4 columns, from 35 to 39. The torpedo is still in column
  // 40, which is 35 + 5, because F10 came before the move.
  EXPECT_EQ(first.state.sight_col, 39);
  EXPECT_EQ(Text(first.screen, 23, 39, 49), kSightEmpty);
  EXPECT_EQ(run.host.tones().size(), 1u);
}

TEST(GameOver, InTheFirstGameF10AndCursorKeysDuringTheInstructionsAreOrdinaryKeys) {
  Harness run;
  // The title's key is sent alone, so the instructions stay up until the Enter at 2 s and the two
  // keys arrive while they are shown.
  run.host.TypeAt(0, "x");
  run.host.PressAt(kSecond, kF10);
  run.host.PressAt(kSecond, kRight);
  run.host.TypeAt(2 * kSecond, "\r");
  run.Run(3);
  EXPECT_EQ(run.End(2).state.torpedo_live, 0);
  EXPECT_EQ(run.End(2).state.sight_col, 35);
  EXPECT_TRUE(run.host.tones().empty());
}

}  // namespace
}  // namespace korvand::testing
