/*
 * Writes to a platform's text console and reads back the cells, the rows and the cursor. The
 * fixture gives each test its own scripted host and platform, so a test starts from a blank
 * 80-column screen and nothing carries over. Rows and columns count from 1. What the tests pin
 * down is when a text moves to the next row, which rows a line end scrolls, and which colour the
 * blanks take.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

class ConsoleTest : public PlatformTest {
 protected:
  // Writes `text` from column 1 of `row`.
  void Label(int row, const std::string& text) {
    platform_.ConsoleLocate(static_cast<float>(row), 1);
    // No line end here: from row 24 or 25 it would scroll the screen and shift the labels already
    // written.
    platform_.ConsolePrint(text, LineEnd::kNo);
  }
};

TEST_F(ConsoleTest, StartsInEightyColumnsGreyOnBlackWithTheCursorHidden) {
  EXPECT_EQ(screen().width, 80);
  EXPECT_FALSE(screen().cursor_visible);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  platform_.ConsolePrint("A", LineEnd::kNo);
  // A cell lists its character, foreground and background, so this is grey 7 on black 0.
  EXPECT_EQ(screen().at(1, 1), (Cell{'A', 7, 0}));
}

TEST_F(ConsoleTest, ATextTooLongForTheRestOfTheRowStartsOnTheNextRow) {
  // Eight characters located at 4,75 are written at 5,1.
  platform_.ConsoleLocate(4, 75);
  // Columns 75 to 80 are six cells and the text has eight characters, so it moves as a whole
  // instead of being split.
  platform_.ConsolePrint("ABCDEFGH", LineEnd::kNo);
  EXPECT_EQ(RowText(screen(), 4, 75, 80), "      ");
  EXPECT_EQ(RowText(screen(), 5, 1, 9), "ABCDEFGH ");
  // Eight characters from column 1 fill columns 1 to 8, which leaves the cursor at 9.
  EXPECT_EQ(Cursor(), std::make_pair(5, 9));
}

TEST_F(ConsoleTest, ATextThatFitsExactlyLeavesTheCursorOnePastTheEdge) {
  platform_.ConsoleLocate(4, 73);
  platform_.ConsolePrint("ABCDEFGH", LineEnd::kNo);
  EXPECT_EQ(RowText(screen(), 4, 73, 80), "ABCDEFGH");
  // 73 + 8 = 81: the cursor rests past the edge and the row does not change until another
  // character comes.
  EXPECT_EQ(Cursor(), std::make_pair(4, 81));
  // An empty text stays; the next character gets a line end first.
  platform_.ConsolePrint("", LineEnd::kNo);
  EXPECT_EQ(Cursor(), std::make_pair(4, 81));
  platform_.ConsolePrint("I", LineEnd::kNo);
  EXPECT_EQ(screen().at(5, 1).ch, 'I');
  EXPECT_EQ(Cursor(), std::make_pair(5, 2));
}

// AB fills columns 79 and 80 and leaves the cursor at 81. The requested line end must replace the
// one still owed there; doing both would land on row 6.
TEST_F(ConsoleTest, ALineEndAfterTheLastColumnMovesOnlyOneRow) {
  platform_.ConsoleLocate(4, 79);
  platform_.ConsolePrint("AB", LineEnd::kYes);
  EXPECT_EQ(Cursor(), std::make_pair(5, 1));
}

TEST_F(ConsoleTest, ALongTextFromColumnOneWrapsCharacterByCharacter) {
  platform_.ConsoleLocate(3, 1);
  // 85 characters fit on no row, so the text stays where it starts and breaks after the 80th
  // character.
  platform_.ConsolePrint(std::string(80, 'x') + "12345", LineEnd::kNo);
  EXPECT_EQ(RowText(screen(), 3), std::string(80, 'x'));
  EXPECT_EQ(RowTrimmed(screen(), 4), "12345");
  EXPECT_EQ(Cursor(), std::make_pair(4, 6));
}

TEST_F(ConsoleTest, TheFitRuleUsesTheCurrentWidth) {
  // With 40 columns, column 35 leaves six cells. Measured against 80 columns the seven characters
  // would fit, and the first check below would fail.
  platform_.ConsoleSetWidth(40);
  platform_.ConsoleLocate(2, 35);
  platform_.ConsolePrint("1234567", LineEnd::kNo);  // 7 > 6 left
  EXPECT_EQ(RowTrimmed(screen(), 2), "");
  EXPECT_EQ(RowText(screen(), 3, 1, 7), "1234567");
  platform_.ConsoleLocate(5, 35);
  platform_.ConsolePrint("123456", LineEnd::kNo);  // fits exactly
  EXPECT_EQ(RowText(screen(), 5, 35, 40), "123456");
  EXPECT_EQ(Cursor(), std::make_pair(5, 41));
}

TEST_F(ConsoleTest, ALineEndFromRow24ScrollsRowsOneTo24AndSparesRow25) {
  for (int row = 1; row <= 25; ++row) {
    Label(row, "row" + std::to_string(row));
  }
  platform_.ConsoleSetColor(14, 9);  // background 9 is shown as 1
  platform_.ConsoleLocate(24, 1);
  platform_.ConsolePrint("X", LineEnd::kYes);
  EXPECT_EQ(RowTrimmed(screen(), 1), "row2");
  EXPECT_EQ(RowTrimmed(screen(), 22), "row23");
  // X replaced the first letter of row24 before the line end, and the scroll then carried that row
  // up to 23.
  EXPECT_EQ(RowTrimmed(screen(), 23), "Xow24");
  EXPECT_EQ(RowTrimmed(screen(), 24), "");
  // The row that comes in blank takes the colour set at that moment, out to its last column, not
  // the colour of the labels.
  EXPECT_EQ(screen().at(24, 80), (Cell{32, 14, 1}));
  EXPECT_EQ(RowTrimmed(screen(), 25), "row25");
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, ALineEndFromRow25ScrollsTheRowsAboveAndLandsOnRow24) {
  for (int row = 23; row <= 25; ++row) {
    Label(row, "row" + std::to_string(row));
  }
  platform_.ConsoleLocate(25, 10);
  platform_.ConsolePrint("end", LineEnd::kYes);
  EXPECT_EQ(RowTrimmed(screen(), 22), "row23");
  EXPECT_EQ(RowTrimmed(screen(), 23), "row24");
  EXPECT_EQ(RowTrimmed(screen(), 24), "");
  // The label ends in column 5 and the text starts in column 10, hence four blanks between them.
  // The scroll leaves this row in place.
  EXPECT_EQ(RowTrimmed(screen(), 25), "row25    end");
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, WritingPastRow25sLastColumnScrollsAndGoesOnInRow24) {
  Label(24, "above");
  platform_.ConsoleLocate(25, 79);
  // Two cells are left for four characters. The line end scrolls rows 1 to 24 and puts the cursor
  // on row 24, so row 25 receives nothing.
  platform_.ConsolePrint("ABCD", LineEnd::kNo);  // does not fit: a line end first
  EXPECT_EQ(RowTrimmed(screen(), 23), "above");
  EXPECT_EQ(RowTrimmed(screen(), 24), "ABCD");
  EXPECT_EQ(RowTrimmed(screen(), 25), "");
}

TEST_F(ConsoleTest, PrintNumberWritesTheNumberTextAndABlankAsOneText) {
  platform_.ConsoleLocate(1, 10);
  platform_.ConsolePrintNumber(700);
  // The sign blank, three digits and the closing blank take columns 10 to 14. The cursor then goes
  // to a new row, although no line end was passed.
  EXPECT_EQ(RowText(screen(), 1, 10, 15), " 700  ");
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
  platform_.ConsoleLocate(3, 77);  // five characters do not fit in four
  platform_.ConsolePrintNumber(-1.5f);
  EXPECT_EQ(RowTrimmed(screen(), 3), "");
  EXPECT_EQ(RowText(screen(), 4, 1, 5), "-1.5 ");
  EXPECT_EQ(Cursor(), std::make_pair(5, 1));
}

TEST_F(ConsoleTest, ClearBlanksEveryRowInTheCurrentColour) {
  Label(25, "bottom");
  platform_.ConsoleSetColor(27, 12);
  platform_.ConsoleClear();
  for (int row = 1; row <= 25; ++row) {
    // Clearing reaches row 25 too, which scrolling spares. Background 12 is shown as 4, and
    // foreground 27 is kept whole.
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(screen().at(row, col), (Cell{32, 27, 4}));
    }
  }
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, AWidthChangeClearsAndHomesButTheSameWidthChangesNothing) {
  Label(3, "kept");
  // Setting the width already in use must not clear the screen or move the cursor, which still
  // stands just after the label.
  platform_.ConsoleSetWidth(80);
  EXPECT_EQ(RowTrimmed(screen(), 3), "kept");
  EXPECT_EQ(Cursor(), std::make_pair(3, 5));
  platform_.ConsoleSetWidth(40);
  EXPECT_EQ(screen().width, 40);
  EXPECT_EQ(RowTrimmed(screen(), 3), "");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  platform_.ConsoleSetMode(0);  // the text mode it is already in
  EXPECT_EQ(screen().width, 40);
}

TEST_F(ConsoleTest, WritesInTheColourSetAndReadsTheCodeBack) {
  platform_.ConsoleSetColor(27, 0);
  platform_.ConsoleLocate(10, 20);
  platform_.ConsolePrint("\xba", LineEnd::kNo);
  EXPECT_EQ(screen().at(10, 20), (Cell{186, 27, 0}));
  // The byte must be read as unsigned: where char is signed, \xba is -70, not 186.
  EXPECT_EQ(platform_.ConsoleCharAt(10, 20), 186.0f);
  EXPECT_EQ(platform_.ConsoleCharAt(10, 21), 32.0f);
  EXPECT_EQ(platform_.ConsoleCharAt(9.6f, 20.4f), 186.0f);  // positions are rounded
}

TEST_F(ConsoleTest, LocateWithTheCursorFlagShowsOrHidesTheCursor) {
  platform_.ConsoleLocate(2, 3, 1);
  EXPECT_TRUE(screen().cursor_visible);
  platform_.ConsoleLocate(4, 5);
  // The second call left the flag out, so the visibility set by the first one stays.
  EXPECT_TRUE(screen().cursor_visible);
  platform_.ConsoleLocate(1, 1, 0);
  EXPECT_FALSE(screen().cursor_visible);
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

}  // namespace
}  // namespace korvand::platform::testing
