// The terminal's size is the terminal's own. LINES and COLUMNS in the
// environment (left from another size, or set by hand) change nothing: the
// picture stands where it belongs and nothing of an earlier screen stays
// behind. And a terminal of any size, however huge, costs the game no more
// memory than one of 80 x 25.
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/e2e/end_to_end.h"
#include "tests/support/pseudo_terminal_game.h"

namespace korvand::e2e {
namespace {

using test_support::BottomLineWhole;
using test_support::GamePlace;
using test_support::GamePlaceIn;
using test_support::GameWindow;

using test_support::PseudoTerminalGame;

// Between the top and the bottom line play shows only its ship, on one of
// the lanes: anything else is what an earlier screen left.
bool OnlyPlayBetweenTheLines(const Picture& picture) {
  for (int row = 2; row <= 22; ++row) {
    std::string text = picture.RowText(row);
    std::erase(text, ' ');
    const bool lane = row == 4 || row == 6 || row == 8 || row == 10;
    const bool ship =
        text == "<Pt" || text == "Pt>" || text == "<Sub+" || text == "+Sub>" || text == "\\Tanker/";
    if (!text.empty() && !(lane && ship))
      return false;
  }
  return true;
}

struct EnvironmentSize {
  const char* name;
  int columns, rows;  // the terminal's own
  const char* lines;  // LINES and COLUMNS in the game's environment
  const char* cols;
  int score_row, score_col;  // where the pane shows "score": the picture's place
};

void PrintTo(const EnvironmentSize& size, std::ostream* out) {
  *out << size.name;
}

class SizeInTheEnvironment : public EndToEnd,
                             public ::testing::WithParamInterface<EnvironmentSize> {};

TEST_P(SizeInTheEnvironment, IsNotTheTerminals) {
  const EnvironmentSize& size = GetParam();
  Launch({.arguments = {"--mute"},
          .environment = {std::string("LINES=") + size.lines, std::string("COLUMNS=") + size.cols}},
         size.columns, size.rows);
  // The game's own picture, wherever it stands in the pane.
  const auto shown = [&] { return GameWindow(pane().Capture(), size.columns); };
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(shown()); })) << PaneText();
  pane().Keys({"x"});
  ASSERT_TRUE(Eventually([&] { return ShowsInstructions(shown()); })) << PaneText();
  pane().Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return ShowsPlayfield(shown()) && ClockValue(shown()) < 59; }))
      << PaneText();
  const Picture whole = pane().Capture();
  EXPECT_EQ(whole.rows(), size.rows);
  EXPECT_EQ(whole.ColumnOf(size.score_row, "score"), size.score_col) << PaneText();
  const Picture picture = GameWindow(whole, size.columns);
  EXPECT_TRUE(picture.RowText(1).starts_with("  score  0         Time")) << PaneText();
  EXPECT_TRUE(BottomLineWhole(picture)) << PaneText();
  EXPECT_TRUE(OnlyPlayBetweenTheLines(picture)) << PaneText();
  EXPECT_EQ(picture.RowText(24), "") << PaneText();
  EXPECT_EQ(picture.RowText(25), "") << PaneText();
  const GamePlace place = GamePlaceIn(size.columns, size.rows);
  EXPECT_TRUE(whole.BlankOutside(place.top, place.left, place.rows, 80))
      << "around the picture" << PaneText();
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 130);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

// The picture at the top left of a terminal of its own size, and in the
// middle of a larger one, whatever the environment says.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeInTheEnvironment,
    ::testing::Values(EnvironmentSize{"SmallerThanTheTerminal", 80, 25, "20", "70", 1, 3},
                      EnvironmentSize{"ATerminalLargerThanItSays", 132, 50, "24", "80", 13, 29}),
    [](const auto& info) { return std::string(info.param.name); });

struct HugeSize {
  const char* name;
  int columns, rows;
};

void PrintTo(const HugeSize& size, std::ostream* out) {
  *out << size.name;
}

class HugeTerminal : public ::testing::TestWithParam<HugeSize> {
 protected:
  void SetUp() override {
    if (test_support::KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  }
};

// In play, where every frame draws: resized to the huge size and back, the
// game's peak memory stays within a mebibyte of what it had used at 80 x 25,
// and it goes on to end as usual.
TEST_P(HugeTerminal, CostsNoMoreMemoryThanEightyByTwentyFive) {
  constexpr long kMebibyte = 1024;  // in KiB
  PseudoTerminalGame game({"--mute", "--fps", "40"}, 80, 25, "tmux-256color");
  ASSERT_TRUE(game.ReadUntil("P R E S S"));
  game.Type("x");
  ASSERT_TRUE(game.ReadUntil("RETURN"));
  game.Type("\r");
  ASSERT_TRUE(game.ReadUntil("score"));
  game.Pump(std::chrono::milliseconds(500));
  const long usual = game.PeakResidentKiB();
  ASSERT_GT(usual, 0);

  game.Resize(GetParam().columns, GetParam().rows);
  game.Pump(std::chrono::milliseconds(1000));
  game.Resize(80, 25);
  game.Pump(std::chrono::milliseconds(500));
  EXPECT_LE(game.PeakResidentKiB(), usual + kMebibyte) << "KiB, against " << usual << " at 80 x 25";

  kill(game.pid(), SIGTERM);
  EXPECT_EQ(game.End(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeTerminal,
                         ::testing::Values(HugeSize{"TwoThousandSquare", 2000, 2000},
                                           HugeSize{"TenThousandSquare", 10000, 10000},
                                           HugeSize{"TheWidestLine", 65535, 1},
                                           HugeSize{"TheTallestColumn", 1, 65535}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e
