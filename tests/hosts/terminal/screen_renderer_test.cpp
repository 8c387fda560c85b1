// The renderer's one notion of change: what the terminal shows. A model
// like the one shown sends nothing; a forgotten picture, a resize, the size
// request and the terminal given back each make the next picture full.
#include "hosts/terminal/screen_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "hosts/terminal/colours.h"
#include "tests/hosts/screen_models.h"
#include "tests/hosts/terminal/fake_terminal.h"

namespace korvand::hosts {
namespace {

using platform::Cell;
using platform::Screen;

bool AllUnicode(char32_t) {
  return true;
}

// `text` as the terminal shows it from 0-based `row`, `col`.
std::string TextAt(const FakeTerminal& terminal, int row, int col, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>(terminal.At(row, col + static_cast<int>(i)).glyph);
  return text;
}

// Every cell of an 80-column model of ASCII text, in its colours (of a
// blank, only its background), the model's top left at `top`, `left`.
::testing::AssertionResult Shows(const FakeTerminal& terminal, const Screen& model, int top = 0,
                                 int left = 0, int rows = Screen::kRows) {
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell cell = model.at(row, col);
      const TerminalColour colour = MapColour(cell.fg, cell.bg, 256);
      const FakeCell& got = terminal.At(top + row - 1, left + col - 1);
      const bool blank = cell.ch == ' ';
      if (got.glyph != cell.ch || got.background != colour.background ||
          (!blank && (got.foreground != colour.foreground || got.blink != colour.blink)))
        return ::testing::AssertionFailure()
               << "cell " << row << "," << col << " shows " << static_cast<int>(got.glyph) << " on "
               << got.background;
    }
  }
  return ::testing::AssertionSuccess();
}

struct Rendered {
  explicit Rendered(int rows = 25, int columns = 80)
      : renderer(SixteenColourCodes(), AllUnicode, rows, columns),
        terminal(rows, columns, false, true) {}
  // The bytes of one call, fed to the terminal.
  template <typename Call>
  std::string Sent(Call call) {
    std::string out;
    call(out);
    terminal.Feed(out);
    EXPECT_TRUE(terminal.faults().empty()) << terminal.faults().front();
    return out;
  }
  std::string Show(const Screen& model) {
    return Sent([&](std::string& out) { renderer.Show(model, out); });
  }

  ScreenRenderer renderer;
  FakeTerminal terminal;
};

Screen Play() {
  Screen model = Water();
  Write(model, 1, 3, "score  0", 7);
  Write(model, 9, 30, "<=>", 3);
  return model;
}

TEST(ScreenRenderer, SendsOnlyWhatDiffersFromThePictureShown) {
  Rendered r;
  Screen model = Play();
  const std::string full = r.Show(model);
  ASSERT_TRUE(Shows(r.terminal, model));
  EXPECT_EQ(r.Show(model), "");
  Write(model, 9, 30, " <=>", 3);
  const std::string change = r.Show(model);
  EXPECT_TRUE(Shows(r.terminal, model));
  EXPECT_GT(change.size(), 0u);
  EXPECT_LT(change.size(), 20u) << "a ship's step, not " << full.size() << " bytes of a picture";
}

// A renderer that follows one model's change record sends, step by step,
// the very bytes of one given a fresh copy each time (which remakes every
// row), whatever is changed in place and whatever other model comes between.
TEST(ScreenRenderer, TheRowsTheRecordNamesAreAllThatChange) {
  const struct {
    const char* what;
    void (*change)(Screen&);
  } steps[] = {
      {"nothing", [](Screen&) {}},
      {"a ship's step", [](Screen& s) { Write(s, 9, 30, " <=>", 3); }},
      {"the same text again", [](Screen& s) { Write(s, 9, 30, " <=>", 3); }},
      {"a score and a torpedo",
       [](Screen& s) {
         Write(s, 1, 10, "40", 7);
         Write(s, 20, 40, "|", 15);
       }},
      {"a row cleared",
       [](Screen& s) {
         s.RowToChange(1).fill(Cell{32, 7, 0});
       }},
      {"the cursor shown",
       [](Screen& s) {
         s.cursor_visible = true;
         s.cursor_row = 3;
       }},
      {"forty columns", [](Screen& s) { s.width = 40; }},
      {"eighty again", [](Screen& s) { s.width = 80; }},
  };
  Rendered follower, fresh;
  Screen model = Play();
  EXPECT_EQ(follower.Show(model), fresh.Show(Screen(model)));
  for (const auto& step : steps) {
    step.change(model);
    const std::string sent = follower.Show(model);
    EXPECT_EQ(sent, fresh.Show(Screen(model))) << step.what;
    if (model.width == 80) {
      EXPECT_TRUE(Shows(follower.terminal, model)) << step.what;
    }
    // Another model between, and the first again.
    Screen other = model;
    Write(other, 12, 5, "other", 2);
    EXPECT_EQ(follower.Show(other), fresh.Show(Screen(other))) << step.what;
    EXPECT_EQ(follower.Show(model), fresh.Show(Screen(model))) << step.what;
  }
  EXPECT_EQ(follower.Show(model), "");
}

// The terminal's contents changed behind the renderer's back; each way of
// forgetting them draws the same model again, in full.
struct Forgetting {
  const char* name;
  void (*forget)(ScreenRenderer&, std::string&);
};

void PrintTo(const Forgetting& f, std::ostream* out) {
  *out << f.name;
}

class ForgottenPicture : public ::testing::TestWithParam<Forgetting> {};

TEST_P(ForgottenPicture, IsDrawnInFullNextTime) {
  Rendered r;
  const Screen model = Play();
  r.Show(model);
  r.Sent([](std::string& out) { out += "\x1b[1;1Hxxxx\x1b[9;30Hxxx\x1b[25;1Hxx"; });
  r.Sent([&](std::string& out) { GetParam().forget(r.renderer, out); });
  r.Show(model);
  EXPECT_TRUE(Shows(r.terminal, model));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ForgottenPicture,
    ::testing::Values(
        Forgetting{"Redraw", [](ScreenRenderer& r, std::string&) { r.ForgetPicture(); }},
        Forgetting{"Suspend", [](ScreenRenderer& r, std::string&) { r.ForgetAll(); }},
        Forgetting{"Resize", [](ScreenRenderer& r, std::string&) { r.Resized(25, 80); }},
        Forgetting{"GiveBack", [](ScreenRenderer& r, std::string& out) { r.GiveBack(out); }},
        Forgetting{"SizeRequest",
                   [](ScreenRenderer& r, std::string& out) { r.ShowSizeRequest(out); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenRenderer, AsksForALargerTerminalOncePerSize) {
  Rendered r(20, 60);
  EXPECT_FALSE(r.renderer.LargeEnough());
  r.Sent([&](std::string& out) { r.renderer.ShowSizeRequest(out); });
  EXPECT_EQ(TextAt(r.terminal, 8, 17, 25), "Kor-Vand needs a terminal");
  EXPECT_EQ(TextAt(r.terminal, 9, 20, 19), "of at least 80 x 24");
  EXPECT_EQ(TextAt(r.terminal, 10, 23, 13), "(now 60 x 20)");
  EXPECT_FALSE(r.terminal.cursor_visible());
  EXPECT_EQ(r.Sent([&](std::string& out) { r.renderer.ShowSizeRequest(out); }), "");
  r.renderer.Resized(20, 58);
  r.Sent([&](std::string& out) { r.renderer.ShowSizeRequest(out); });
  EXPECT_EQ(TextAt(r.terminal, 10, 22, 13), "(now 58 x 20)");
}

// However large the terminal, a full picture, the size request and the
// terminal given back cost what they cost on one of 80 x 25, give or take a
// clear and, the picture standing in the middle, a cursor address with
// longer numbers for each of its rows.
struct HugeTerminal {
  const char* name;
  TerminalCodes (*codes)();
  int rows, columns;
};

void PrintTo(const HugeTerminal& huge, std::ostream* out) {
  *out << huge.name;
}

class OnAHugeTerminal : public ::testing::TestWithParam<HugeTerminal> {};

TEST_P(OnAHugeTerminal, NothingCostsMoreThanThePictureNeeds) {
  constexpr std::size_t kLongestAddress = std::string_view("\x1b[65535;65535H").size();
  constexpr std::size_t kSlack = 64 + Screen::kRows * kLongestAddress;
  const HugeTerminal& t = GetParam();
  ScreenRenderer usual(t.codes(), AllUnicode, 25, 80);
  ScreenRenderer huge(t.codes(), AllUnicode, t.rows, t.columns);
  Screen model = Play();
  model.cursor_visible = true;
  std::string usual_bytes, huge_bytes;
  if (huge.LargeEnough()) {
    usual.Show(model, usual_bytes);
    huge.Show(model, huge_bytes);
    EXPECT_LE(huge_bytes.size(), usual_bytes.size() + kSlack) << "a full picture";
  } else {
    ScreenRenderer small(t.codes(), AllUnicode, 20, 60);
    small.ShowSizeRequest(usual_bytes);
    huge.ShowSizeRequest(huge_bytes);
    EXPECT_LE(huge_bytes.size(), usual_bytes.size() + kSlack) << "the size request";
  }
  usual_bytes.clear();
  huge_bytes.clear();
  usual.GiveBack(usual_bytes);
  huge.GiveBack(huge_bytes);
  EXPECT_LE(huge_bytes.size(), usual_bytes.size() + kSlack) << "the terminal given back";
  usual_bytes.clear();
  huge_bytes.clear();
  usual.ClearInOwnColours(usual_bytes);
  huge.ClearInOwnColours(huge_bytes);
  EXPECT_LE(huge_bytes.size(), usual_bytes.size() + kSlack) << "the clear before it is given back";
}

TerminalCodes WithoutAClear() {
  TerminalCodes codes = SixteenColourCodes();
  codes.clear_screen.clear();
  return codes;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OnAHugeTerminal,
    ::testing::Values(HugeTerminal{"TenThousandSquare", SixteenColourCodes, 10000, 10000},
                      HugeTerminal{"TenThousandSquareClearTakesBackground", EightColourCodes, 10000,
                                   10000},
                      HugeTerminal{"TenThousandSquareWithoutAClear", WithoutAClear, 10000, 10000},
                      HugeTerminal{"TheWidestLine", SixteenColourCodes, 1, 65535},
                      HugeTerminal{"TheTallestColumn", SixteenColourCodes, 65535, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenRenderer, PutsTheCursorWhereTheModelHasIt) {
  Rendered r;
  Screen model = Water();
  model.width = 40;
  model.cursor_visible = true;
  model.cursor_row = 21;
  model.cursor_col = 5;
  r.Show(model);
  EXPECT_TRUE(r.terminal.cursor_visible());
  EXPECT_EQ(r.terminal.cursor_row(), 20);
  EXPECT_EQ(r.terminal.cursor_col(), 8);  // each cell two columns wide
  model.cursor_visible = false;
  r.Show(model);
  EXPECT_FALSE(r.terminal.cursor_visible());
}

// On a larger terminal the picture stands in its middle, the rest blank and
// the cursor on the model's cell; a terminal of 24 rows shows the first 24
// from its top. Each size in turn, as a resize leaves it: contents unknown.
TEST(ScreenRenderer, CentresThePictureOnALargerTerminal) {
  struct Size {
    int rows, columns;
    int top, left;  // where the picture's top left cell must stand
  };
  Screen model = Play();
  model.cursor_visible = true;
  model.cursor_row = 9;
  model.cursor_col = 34;
  ScreenRenderer renderer(SixteenColourCodes(), AllUnicode, 25, 80);
  FakeTerminal terminal(25, 80, false, true);
  for (const Size size : {Size{50, 132, 12, 26}, Size{25, 80, 0, 0}, Size{24, 80, 0, 0},
                          Size{50, 132, 12, 26}, Size{26, 81, 0, 0}, Size{40, 100, 7, 10}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    terminal.Resize(size.rows, size.columns);
    renderer.Resized(size.rows, size.columns);
    std::string out;
    renderer.Show(model, out);
    terminal.Feed(out);
    ASSERT_TRUE(terminal.faults().empty()) << terminal.faults().front();
    const int rows = std::min(size.rows, Screen::kRows);
    EXPECT_TRUE(Shows(terminal, model, size.top, size.left, rows));
    for (int row = 0; row < size.rows; ++row) {
      for (int col = 0; col < size.columns; ++col) {
        if (row >= size.top && row < size.top + rows && col >= size.left && col < size.left + 80)
          continue;
        ASSERT_EQ(terminal.At(row, col).glyph, U' ') << "around the picture " << row << "," << col;
      }
    }
    EXPECT_EQ(terminal.cursor_row(), size.top + 8);
    EXPECT_EQ(terminal.cursor_col(), size.left + 33);
    // A change lands in the picture's place too.
    Screen moved = model;
    Write(moved, 9, 30, " <=>", 3);
    out.clear();
    renderer.Show(moved, out);
    terminal.Feed(out);
    EXPECT_TRUE(Shows(terminal, moved, size.top, size.left, rows));
    EXPECT_EQ(terminal.cursor_row(), size.top + 8);
    EXPECT_EQ(terminal.cursor_col(), size.left + 33);
  }
}

TEST(ScreenRenderer, GivesTheTerminalBackAtTheStartOfItsLastRow) {
  Rendered r(30, 100);
  Screen model = Play();
  model.cursor_visible = true;
  r.Show(model);
  r.Sent([&](std::string& out) { r.renderer.GiveBack(out); });
  EXPECT_EQ(r.terminal.cursor_row(), 29);
  EXPECT_EQ(r.terminal.cursor_col(), 0);
  r.Sent([](std::string& out) { out += "a"; });
  EXPECT_EQ(r.terminal.At(29, 0).foreground, -1) << "the terminal's own colours";
  EXPECT_EQ(r.terminal.At(29, 0).background, -1);
}

}  // namespace
}  // namespace korvand::hosts
