// The title box on the 40-column screen and the instructions screen.
#include <gtest/gtest.h>

#include "tests/game/harness.h"

namespace korvand::testing {
namespace {

// The count comes last here, the reverse of the std::string constructor it calls.
std::string Repeat(char c, int n) {
  return std::string(n, c);
}

// The title as it stands before any key: the run waits at the title.
class Title : public ::testing::Test {
 protected:
  // With no key scripted the run ends as soon as the program waits for one, and the title is left
  // on the screen for the tests to read. A failed assertion here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(run.Run(), Ended::kScriptRanOut); }
  const Screen& screen() const { return run.screen(); }
  Harness run;
};

TEST_F(Title, IsA39ColumnBoxOnThe40ColumnScreenInGrey) {
  EXPECT_EQ(screen().width, 40);
  // The box is one column narrower than the screen, so each expected row ends in a blank for
  // column 40.
  const std::string shade = Repeat('\xB0', 39) + " ";
  EXPECT_EQ(Row(screen(), 1), shade);
  EXPECT_EQ(Row(screen(), 20), shade);
  EXPECT_EQ(Row(screen(), 2), "\xB0\xDA" + Repeat('\xC4', 35) + "\xBF\xB0 ");
  EXPECT_EQ(Row(screen(), 19), "\xB0\xC0" + Repeat('\xC4', 35) + "\xD9\xB0 ");
  // The sides run between the corner rows 2 and 19 and leave columns 3 to 37, 35 cells, for the
  // text.
  for (int row = 3; row <= 18; ++row) {
    EXPECT_EQ(Text(screen(), row, 1, 2), "\xB0\xB3") << row;
    EXPECT_EQ(Text(screen(), row, 38, 40), "\xB3\xB0 ") << row;
  }
  // Blank cells count as well, also those below the box.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 40; ++col)
      EXPECT_EQ(screen().at(row, col).fg, 7);
}

// Rows 9 to 13 are left out of the table because the block letters have a test of their own; row
// 17 is looked at separately below.
TEST_F(Title, NamesTheGameTheFileAndTheClub) {
  struct Line {
    int row;
    std::string inside;
  };
  // Each text must fill all 35 columns of the inside, blanks included: row 4 is 12 blanks, 10
  // characters and 13 blanks.
  const Line lines[] = {
      {3, Repeat(' ', 35)},
      {4, Repeat(' ', 12) + "4418-R.GAM" + Repeat(' ', 13)},
      {5, Repeat(' ', 13) + "KORVAND" + Repeat(' ', 15)},
      {6, Repeat(' ', 35)},
      {7, Repeat(' ', 35)},
      {8, " BROUGHT TO YOU BY THE MEMBERS OF  "},
      {14, Repeat(' ', 35)},
      {15, Repeat(' ', 6) + "Tor Edge Computer Guild" + Repeat(' ', 6)},
      {16, Repeat(' ', 35)},
      {18, Repeat(' ', 35)},
  };
  for (const Line& line : lines)
    EXPECT_EQ(Text(screen(), line.row, 3, 37), line.inside) << line.row;
  // The postal line fills the inside.
  std::string postal = Text(screen(), 17, 3, 37);
  // Only the two end cells are checked, not the wording between them.
  EXPECT_NE(postal.front(), ' ');
  EXPECT_NE(postal.back(), ' ');
  EXPECT_EQ(Trimmed(screen(), 21), "");
  EXPECT_EQ(Row(screen(), 22), "       PRESS ANY KEY TO CONTINUE        ");
  EXPECT_EQ(screen().cursor_row, 23);
  EXPECT_EQ(screen().cursor_col, 1);
}

TEST_F(Title, ShowsTheClubsInitialsInBlockLetters) {
  // '_' lower half block, '#' full block; columns 3 to 37.
  const char* const logo[] = {
      "      _____ _____ _____ _____      ", "        #   #     #     #          ",
      "        #   #___  #     #  __      ", "        #   #     #     #   #      ",
      "        #   #____ #____ #___#      ",
  };
  // The five strings stand for rows 9 to 13. The loop below changes the copy in place, since the
  // screen holds code-page-437 bytes and not the drawing characters.
  for (int i = 0; i < 5; ++i) {
    std::string expected = logo[i];
    for (char& c : expected)
      c = c == '_' ? '\xDC' : c == '#' ? '\xDB' : c;
    EXPECT_EQ(Text(screen(), 9 + i, 3, 37), expected) << "row " << 9 + i;
  }
}

// The count is that of the whole run, so a loop that kept waking up to look for a key would soon
// pass the limit.
TEST_F(Title, WaitsWithoutSpinning) {
  // One wait for the key; nothing else happens while none comes.
  EXPECT_LE(run.host.waits(), 2);
}

class TitleKey : public ::testing::TestWithParam<Key> {};

// The prompt on row 21 must end at its question mark: a key that was passed on would be echoed
// after it. The run then stops at that question because the script holds a single key.
TEST_P(TitleKey, AnyKeyEndsTheWaitUnseenAndTheGameGoesTo80Columns) {
  Harness run;
  run.host.PressAt(kSecond, GetParam());
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(run.screen().width, 80);
  EXPECT_EQ(Trimmed(run.screen(), 3), "         Welcome to Kor-Vand (Version 1.0)");
  EXPECT_EQ(Trimmed(run.screen(), 21), "           Press RETURN key to begin?");
}

// Enter is the telling case: if it were left over from the title, it would answer the
// instructions' question and the screen would no longer show it.
INSTANTIATE_TEST_SUITE_P(Keys, TitleKey,
                         ::testing::Values(Key::Char('a'), platform::keys::kEnter,
                                           platform::keys::kF1, platform::keys::kF10,
                                           platform::keys::kUp, platform::keys::kLeft,
                                           platform::keys::kRight, platform::keys::kSpace));

class Instructions : public ::testing::Test {
 protected:
  // One key passes the title, and the run ends at the unanswered question with the instructions
  // still up.
  void SetUp() override {
    run.host.TypeAt(0, "x");
    ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  }
  const Screen& screen() const { return run.screen(); }
  Harness run;
};

TEST_F(Instructions, ShowEveryLineAsWrittenInBrightWhite) {
  const std::vector<std::string> rows = {
      "",
      "",
      "         Welcome to Kor-Vand (Version 1.0)",
      "",
      " The object of the game is to sink the enemy invasion fleet",
      "",
      "  The fleet consist of the following:",
      "",
      "                 PT boats.............<Pt      700 pts.",
      "                 Submarines...........<Sub+      300 pts.",
      "                 Oil Tanker...........\\Tanker/      100 pts.",
      "",
      " Your torpedo sight is located at the bottom of the screen.  To",
      "move your sight press left arrow (4) for left movement and right",
      "arrow (6) for right movement.  Up arrow (8) will stop the sight at",
      "that particular position.  Your fire key is Function key 10 (F10)",
      "",
      "",
      "",
      "",
      "           Press RETURN key to begin?",
  };
  // Entry i belongs to screen row i + 1, and the empty strings are rows that must be blank.
  // Trailing blanks are cut before comparing, so the blank after the question mark needs the check
  // that follows.
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(Trimmed(screen(), i + 1), rows[i]) << i + 1;
  EXPECT_EQ(Text(screen(), 21, 37, 38), "? ");
  // The prompt takes 11 blanks and 26 characters up to column 37, then a blank in 38; the answer
  // is typed from column 39.
  EXPECT_EQ(screen().cursor_col, 39);
  for (int row : {3, 9, 13, 21})
    for (int col = 1; col <= 38; ++col)
      EXPECT_EQ(screen().at(row, col).fg, 15) << row << "," << col;
}

// The ships all begin in column 39 and are followed by six blanks, so the ends shift with their
// lengths of 3, 5 and 8: columns 55, 57 and 60.
TEST_F(Instructions, ThePointsEndInDifferentColumns) {
  EXPECT_EQ(Text(screen(), 9, 39, 55), "<Pt      700 pts.");
  EXPECT_EQ(Text(screen(), 10, 39, 57), "<Sub+      300 pts.");
  EXPECT_EQ(Text(screen(), 11, 39, 60), "\\Tanker/      100 pts.");
}

// Both runs start at the same time of day, so their games can be compared, although the typed one
// gets to its first frame two seconds later.
TEST(InstructionsAnswer, WhatWasTypedIsEchoedInBrightWhiteAndHasNoEffect) {
  Harness typed, plain;
  typed.host.TypeAt(0, "x");
  typed.host.TypeAt(kSecond, "fire at will");
  // The echo is gone once the game draws its own screen, so it has to be looked for among the
  // recorded ones. Enter comes a second after the text so that a screen with the whole text is
  // shown first.
  typed.host.RecordScreens(true);
  typed.host.TypeAt(2 * kSecond, "\r");
  plain.PassTitleAndInstructions();
  typed.Run(4);
  plain.Run(4);
  bool echoed = false;
  for (const auto& shown : typed.host.shown()) {
    if (Text(shown.screen, 21, 39, 50) == "fire at will") {
      echoed = true;
      EXPECT_EQ(shown.screen.at(21, 39).fg, 15);
    }
  }
  EXPECT_TRUE(echoed);
  EXPECT_EQ(typed.End(3).state.ship_row, plain.End(3).state.ship_row);
  EXPECT_EQ(typed.End(3).state.ship_col, plain.End(3).state.ship_col);
  EXPECT_EQ(typed.End(3).state.sight_col, plain.End(3).state.sight_col);
}

// The question takes one value and the comma makes two of them, which BASIC's INPUT refuses with
// this message. The refused line stays on row 21, the new prompt comes on row 23, and no frame
// begins until an answer is accepted.
TEST(InstructionsAnswer, ALineWithACommaIsAskedAgain) {
  Harness run;
  run.host.TypeAt(0, "x");
  run.host.TypeAt(kSecond, "a,b\r");
  ASSERT_EQ(run.Run(), Ended::kScriptRanOut);
  EXPECT_EQ(Trimmed(run.screen(), 21), "           Press RETURN key to begin? a,b");
  EXPECT_EQ(Trimmed(run.screen(), 22), "Redo from start");
  EXPECT_EQ(Trimmed(run.screen(), 23), "?");
  EXPECT_EQ(run.platform.frames_begun(), 0);
}

}  // namespace
}  // namespace korvand::testing
