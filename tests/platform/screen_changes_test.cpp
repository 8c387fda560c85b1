// The screen's change record and the digests made from it: a follower that
// looks only at the rows the record names must see what one looking at the
// whole screen sees, whatever the changes and whichever screen it is given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/replay_digest.h"

namespace korvand::platform {
namespace {

std::vector<int> RowsChangedSince(const Screen& screen, ScreenMark mark) {
  std::vector<int> rows;
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (screen.RowChangedSince(row, mark))
      rows.push_back(row);
  }
  return rows;
}

std::vector<int> Rows(int from, int to) {
  std::vector<int> rows;
  for (int row = from; row <= to; ++row)
    rows.push_back(row);
  return rows;
}

struct Change {
  std::string what;
  std::function<void(Console&)> make;
  std::vector<int> rows;  // the rows the record names afterwards
};

std::vector<Change> Changes() {
  return {
      {"a cell written",
       [](Console& c) {
         c.screen().at(7, 12) = Cell{'x', 14, 1};
       },
       {7}},
      {"a text printed across two rows",
       [](Console& c) {
         c.Locate(3, 79);
         c.Print("abc");
       },
       {4}},  // the fit rule starts it on row 4
      {"a character at the end of a row",
       [](Console& c) {
         c.Locate(5, 80);
         c.PutChar('q');
         c.PutChar('r');
       },
       {5, 6}},
      {"the same cell written again by the console",
       [](Console& c) {
         c.Locate(9, 1);
         c.PutChar(' ');
       },
       {}},
      {"a scroll from row 24",
       [](Console& c) {
         c.Locate(24, 1);
         c.PutChar('s');
         c.LineEnd();
       },
       Rows(1, 24)},
      {"a clear", [](Console& c) { c.Clear(); }, Rows(1, 25)},
      {"the cursor moved and shown",
       [](Console& c) {
         c.Locate(12, 30);
         c.screen().cursor_visible = true;
       },
       {}},
      {"a row read for writing", [](Console& c) { c.screen().RowToChange(25).fill(Cell{}); }, {25}},
  };
}

// What each change leaves in the record, and that reading never counts.
TEST(ScreenChanges, TheRecordNamesTheRowsWritten) {
  for (const Change& change : Changes()) {
    Console console;
    console.Clear();
    const ScreenMark mark = console.screen().mark();
    EXPECT_FALSE(console.screen().ChangedSince(mark));
    (void)std::as_const(console.screen()).at(3, 3);
    (void)console.screen().row(4);
    change.make(console);
    EXPECT_EQ(RowsChangedSince(console.screen(), mark), change.rows) << change.what;
    EXPECT_EQ(console.screen().ChangedSince(mark), !change.rows.empty()) << change.what;
    EXPECT_TRUE(RowsChangedSince(console.screen(), console.screen().mark()).empty()) << change.what;
  }
}

// A copy is another screen: a mark of one vouches for no row of the other,
// even where both have seen as many writes.
TEST(ScreenChanges, AMarkOfOneScreenVouchesForNoOther) {
  Screen first;
  first.at(2, 2).ch = 'a';
  Screen second = first;
  const ScreenMark mark = first.mark();
  EXPECT_EQ(RowsChangedSince(second, mark), Rows(1, 25));
  second.at(2, 2).ch = 'b';
  first = second;
  EXPECT_EQ(RowsChangedSince(first, mark), Rows(1, 25));
  EXPECT_EQ(RowsChangedSince(Screen{}, ScreenMark{}), Rows(1, 25));
}

bool SameScreen(const Screen& a, const Screen& b) {
  bool same = a.width == b.width && a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col &&
              a.cursor_visible == b.cursor_visible;
  for (int row = 1; row <= Screen::kRows; ++row)
    same = same && a.row(row) == b.row(row);
  return same;
}

// A copy kept by following a screen takes the rows its record names, and
// only those; from another screen, every row.
TEST(ScreenChanges, AFollowingCopyTakesOnlyTheRowsChanged) {
  Console console;
  console.Clear();
  Screen copy;
  ScreenMark seen;
  copy.Follow(console.screen(), seen);
  EXPECT_TRUE(SameScreen(copy, console.screen()));
  for (const Change& change : Changes()) {
    const ScreenMark before = copy.mark();
    change.make(console);
    copy.Follow(console.screen(), seen);
    EXPECT_TRUE(SameScreen(copy, console.screen())) << change.what;
    EXPECT_EQ(RowsChangedSince(copy, before), change.rows) << change.what;
  }
  Screen other = console.screen();
  other.at(3, 3).ch = 'z';
  const ScreenMark before = copy.mark();
  copy.Follow(other, seen);
  EXPECT_TRUE(SameScreen(copy, other));
  EXPECT_EQ(RowsChangedSince(copy, before), Rows(1, 25));
}

// The digests are of bytes laid out as the format describes, the same on
// every build: a blank screen, as numbers, and only what is shown counts.
TEST(ScreenChanges, TheDigestsAreTheSameOnEveryBuild) {
  const struct {
    int format;
    std::uint64_t blank;
  } formats[] = {{1, 0x608048afb926dcf3ull}, {2, 0x7d5f8278385cef40ull}};
  for (const auto& f : formats) {
    Console console;
    console.Clear();
    ScreenDigester digester(f.format);
    EXPECT_EQ(digester.Digest(console.screen()), f.blank) << f.format;
    console.screen().at(25, 80).fg = 15;
    EXPECT_NE(digester.Digest(console.screen()), f.blank) << f.format;
    console.screen().width = 40;  // what is not shown is not digested
    Console narrow;
    narrow.SetWidth(40);
    EXPECT_EQ(digester.Digest(console.screen()), ScreenDigester(f.format).Digest(narrow.screen()))
        << f.format;
  }
  Screen screen;
  EXPECT_EQ(ScreenDigester(1).Digest(screen), ScreenDigest(screen));
}

// One digester follows a screen through every kind of change, and is given
// copies and other screens between; each digest must be what a digester
// that has seen nothing makes of the same screen.
TEST(ScreenChanges, ADigestFromTheChangedRowsIsTheWholeScreensDigest) {
  for (const int format : {1, 2}) {
    Console console;
    console.Clear();
    ScreenDigester follower(format);
    std::uint64_t last = follower.Digest(console.screen());
    for (const Change& change : Changes()) {
      change.make(console);
      const Screen& screen = console.screen();
      const std::uint64_t digest = follower.Digest(screen);
      EXPECT_EQ(digest, ScreenDigester(format).Digest(screen)) << format << ": " << change.what;
      // Only the row written with what it held leaves screen and cursor as they were.
      const bool same = change.what == "a row read for writing";
      EXPECT_EQ(digest == last, same) << format << ": " << change.what;
      last = digest;

      // Another screen in between, then the same one again.
      Screen other = screen;
      other.at(1, 1).ch = 'o';
      EXPECT_EQ(follower.Digest(other), ScreenDigester(format).Digest(other)) << change.what;
      EXPECT_EQ(follower.Digest(screen), digest) << format << ": " << change.what;
    }
    console.SetWidth(40);
    EXPECT_EQ(follower.Digest(console.screen()), ScreenDigester(format).Digest(console.screen()));
  }
}

}  // namespace
}  // namespace korvand::platform
