/*
 * Checks how a typed line becomes an answer. ParseLineItem takes the first item from a line and
 * tells whether more follows; ConsoleReadLine collects and echoes the keys, lets them be edited,
 * and asks again when more follows. Most tests queue their keys on the host before the read, so
 * the call runs through them without waiting. They then check the result as well as the cells and
 * the cursor, since an edit must also repair the echo.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_input.h"
#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

struct ItemCase {
  const char* line;
  const char* item;
  // True when anything but blanks follows the item, even a lone comma. That is the case in which
  // the reader asks again.
  bool more;
};

class LineItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(LineItemTest, TakesTheQuotedTextOrTheTextUpToAComma) {
  const LineItem item = ParseLineItem(GetParam().line);
  EXPECT_EQ(item.text, GetParam().item) << "line [" << GetParam().line << "]";
  EXPECT_EQ(item.more, GetParam().more) << "line [" << GetParam().line << "]";
}

// Blanks around an unquoted item are dropped, so "ab ,c" gives "ab", while blanks inside quotes
// are kept. A quote counts only at the start of the item: n"o" stays as typed. A missing closing
// quote takes the rest of the line, comma included.
INSTANTIATE_TEST_SUITE_P(
    Table, LineItemTest,
    ::testing::Values(ItemCase{"", "", false}, ItemCase{"   ", "", false},
                      ItemCase{"  yes  ", "yes", false}, ItemCase{"a b", "a b", false},
                      ItemCase{"ab ,c", "ab", true}, ItemCase{",", "", true},
                      ItemCase{"\"x, y\"", "x, y", false}, ItemCase{" \" x \"  ", " x ", false},
                      ItemCase{"\"x\" z", "x", true}, ItemCase{"\"x\",", "x", true},
                      ItemCase{"\"open, ended", "open, ended", false},
                      ItemCase{"n\"o\"", "n\"o\"", false}));

class ReadLineTest : public PlatformTest {
 protected:
  void Type(const std::string& text) {
    for (char c : text) {
      host_.Press(Key::Char(static_cast<std::uint8_t>(c)));
    }
  }
  void Press(std::initializer_list<Key> keys) {
    for (Key key : keys) {
      host_.Press(key);
    }
  }
};

TEST_F(ReadLineTest, PromptsEchoesAndEndsTheRowOnEnter) {
  platform_.ConsoleSetColor(15, 0);
  platform_.ConsoleLocate(21, 1);
  platform_.ConsolePrint("           Press RETURN key to begin", LineEnd::kNo);
  host_.RecordScreens(true);
  // The keys come after the read has begun to wait, so the host records a screen with the prompt
  // and the cursor shown.
  host_.TypeAt(1000, "hello\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "hello");
  EXPECT_EQ(RowTrimmed(screen(), 21), "           Press RETURN key to begin? hello");
  EXPECT_EQ(screen().at(21, 37), (Cell{'?', 15, 0}));
  EXPECT_EQ(screen().at(21, 43), (Cell{'o', 15, 0}));
  EXPECT_EQ(Cursor(), std::make_pair(22, 1));
  EXPECT_FALSE(screen().cursor_visible);
  // While it waited for the keys the cursor was shown after the prompt.
  ASSERT_FALSE(host_.shown().empty());
  const Screen& waiting = host_.shown().front().screen;
  EXPECT_TRUE(waiting.cursor_visible);
  EXPECT_EQ(waiting.cursor_row, 21);
  // The printed text fills columns 1 to 36, the question mark and a blank take 37 and 38, and
  // typing starts at 39.
  EXPECT_EQ(waiting.cursor_col, 39);
}

TEST_F(ReadLineTest, EnterAloneGivesAnEmptyItem) {
  Type("\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "");
  EXPECT_EQ(RowTrimmed(screen(), 1), "?");
}

TEST_F(ReadLineTest, AnItemFollowedByMoreAsksAgainAfterRedoFromStart) {
  platform_.ConsoleLocate(2, 3);
  platform_.ConsolePrint("try again? (Y/N)", LineEnd::kNo);
  // The comma in the first line leaves more after "a", so that line is refused as a whole and the
  // second one is the answer.
  Type("a,b\r \"yes\" \r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "yes");
  EXPECT_EQ(RowTrimmed(screen(), 2), "  try again? (Y/N)? a,b");
  EXPECT_EQ(RowTrimmed(screen(), 3), "Redo from start");
  // The echo shows the line as typed, with its leading blank and quotes; only the returned item
  // loses them.
  EXPECT_EQ(RowTrimmed(screen(), 4), "?  \"yes\"");
  EXPECT_EQ(Cursor(), std::make_pair(5, 1));
}

TEST_F(ReadLineTest, EditingKeysMoveInsertAndDelete) {
  Type("abc");
  Press({keys::kLeft, keys::kLeft});
  Type("X");                            // aXbc
  Press({keys::kHome, keys::kDelete});  // Xbc
  Press({keys::kEnd});
  Type("\b");                                               // Xb
  Press({keys::kRight, keys::kTab, keys::kF1, keys::kUp});  // no edits
  Type("\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "Xb");
  // The line was four characters long and is now two, so the cells it gave up must be blank again.
  EXPECT_EQ(RowText(screen(), 1, 1, 7), "? Xb   ");
}

TEST_F(ReadLineTest, EscapeClearsTheLineAndItsCells) {
  Type(
      "abcdef\x1b"
      "gh\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "gh");
  EXPECT_EQ(RowTrimmed(screen(), 1), "? gh");
}

TEST_F(ReadLineTest, BackspaceInTheMiddleShiftsTheRestLeft) {
  Type("abcd");
  Press({keys::kLeft});
  // The caret stands between c and d. Three backspaces remove c, b and a; the fourth finds nothing
  // to its left and does nothing.
  Type("\b\b\b\b\r");  // at most the three characters left of the caret go
  EXPECT_EQ(platform_.ConsoleReadLine(), "d");
  EXPECT_EQ(RowTrimmed(screen(), 1), "? d");
}

TEST_F(ReadLineTest, TakesAtMost255Characters) {
  Type(std::string(300, 'x') + "\r");
  // The 45 characters beyond the limit are dropped, but Enter is still taken on a full line.
  EXPECT_EQ(platform_.ConsoleReadLine(), std::string(255, 'x'));
  // "? " and 255 characters fill three rows and 17 cells of the fourth.
  EXPECT_EQ(RowText(screen(), 1, 3, 80), std::string(78, 'x'));
  EXPECT_EQ(RowText(screen(), 3), std::string(80, 'x'));
  EXPECT_EQ(RowTrimmed(screen(), 4), std::string(17, 'x'));
  EXPECT_EQ(Cursor(), std::make_pair(5, 1));
}

TEST_F(ReadLineTest, EchoWrapsAndScrollsAndLaterEditsFollowTheScrolledText) {
  // The question mark and its blank take columns 75 and 76, so a to d fill the row and e wraps,
  // which scrolls the start of the line to row 23.
  platform_.ConsoleLocate(24, 75);
  Type("abcdefghij");
  Press({keys::kHome});
  // Home must find the start on row 23, not on row 24 where it was first written. The Z then
  // pushes d over the edge onto the next row.
  Type("Z\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "Zabcdefghij");
  // The echo scrolled once on wrapping, Enter once more.
  EXPECT_EQ(RowText(screen(), 22, 75, 80), "? Zabc");
  EXPECT_EQ(RowTrimmed(screen(), 23), "defghij");
  EXPECT_EQ(RowTrimmed(screen(), 24), "");
  EXPECT_EQ(Cursor(), std::make_pair(24, 1));
}

TEST_F(ReadLineTest, KeysTypedBeforeTheQuestionAreTypedAhead) {
  Type("hi");
  platform_.EventCheck();  // takes the keys into the key buffer
  host_.TypeAt(5000, "!\r");
  // The two buffered keys come before the later ones, so typing ahead keeps its order.
  EXPECT_EQ(platform_.ConsoleReadLine(), "hi!");
}

TEST_F(ReadLineTest, TheKeyBufferHolds15KeysAndDropsTheRest) {
  Type("abcdefghijklmnopqrst");
  platform_.EventCheck();
  std::string polled;
  // An empty string from KeyPoll means that no key is left, which ends the loop.
  for (std::string key = platform_.KeyPoll(); !key.empty(); key = platform_.KeyPoll()) {
    polled += key;
  }
  // Of 20 keys the first 15 stay, a to o. Dropping the oldest instead would give f to t.
  EXPECT_EQ(polled, "abcdefghijklmno");
}

TEST_F(ReadLineTest, TrappedKeysNeverReachTheLineAndAreHandledAfterIt) {
  int fired = 0;
  platform_.KeyTrapBind(10, [&] { ++fired; });
  platform_.KeyTrapEnable(10);
  Type("a");
  Press({keys::kF10});
  Type("b");
  Press({keys::kF10});
  Type("\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "ab");
  // Reading a line runs no handler. The two presses merge into one, which runs at the next
  // boundary.
  EXPECT_EQ(fired, 0);
  platform_.EventCheck();
  EXPECT_EQ(fired, 1);
}

TEST_F(ReadLineTest, AnUntrappedFunctionKeyIsNoEdit) {
  Type("a");
  Press({keys::kF10});
  Type("\r");
  EXPECT_EQ(platform_.ConsoleReadLine(), "a");
}

}  // namespace
}  // namespace korvand::platform::testing
