// The real program against the terminal itself: types of terminal,
// colours, sizes, resizing and suspending.
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/support/terminal_type_name.h"

namespace korvand::e2e {
namespace {

using test_support::BottomLineWhole;
using test_support::GameWindow;

bool ShowsSizeRequest(const Picture& picture) {
  return picture.Contains("80 x 24");
}

class TerminalType : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalType, PlaysAndGivesTheTerminalBack) {
  Launch({.arguments = {"--mute", "--fps", "25"}}, 80, 25, GetParam());
  ASSERT_TRUE(Shows(ShowsTitle));
  EXPECT_TRUE(pane().Capture().RowText(2).starts_with("░░┌──"));
  pane().Keys({"F10"});  // no trap yet: any key leaves the title
  ASSERT_TRUE(Shows(ShowsInstructions));
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield));
  EXPECT_TRUE(BottomLineWhole(pane().Capture()));
  pane().Keys({"Right"});
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; }));
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  EXPECT_TRUE(pane().Capture().Contains(GameLaunch::kMarker));
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalType,
                         ::testing::Values("tmux-256color", "tmux", "screen", "screen-256color",
                                           "xterm", "xterm-256color"),
                         [](const auto& info) {
                           return test_support::TerminalTypeName(info.param);
                         });

using Colours = EndToEnd;

// The escape sequences tmux reports for row 1, from "Time" on.
std::string ClockWithAttributes(const std::vector<std::string>& rows) {
  if (rows.empty())
    return {};
  const auto at = rows[0].find("Time");
  return at == std::string::npos ? std::string() : rows[0].substr(at);
}

// Whether the SGR sequences in `text` (ESC [ a;b;... m) set `code`.
bool SetsAttribute(const std::string& text, int code) {
  for (auto at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    const auto end = text.find('m', at);
    if (end == std::string::npos)
      break;
    std::stringstream parameters(text.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(parameters, number, ';');) {
      if (number == std::to_string(code))
        return true;
    }
  }
  return false;
}

// The clock of a game at this pace blinks after about three seconds.
constexpr char kQuickFrames[] = "150";

TEST_F(Colours, BrightWhiteOnBlackThenBlinkingLightCyan) {
  Launch({.arguments = {"--mute", "--fps", kQuickFrames}});
  ASSERT_TRUE(GoToPlayfield());
  const std::vector<std::string> top = pane().CaptureWithAttributes();
  ASSERT_FALSE(top.empty());
  // A real black background, whatever the terminal's own; the score in
  // colour 15, bright white, not bold.
  EXPECT_TRUE(SetsAttribute(top[0], 40)) << top[0];
  EXPECT_NE(top[0].find("\x1b[97m0"), std::string::npos) << top[0];
  EXPECT_FALSE(SetsAttribute(top[0], 1)) << top[0];
  // Below 11 the clock blinks in light cyan (27 is 11, blinking), not yellow.
  std::string clock;
  EXPECT_TRUE(Eventually([&] {
    clock = ClockWithAttributes(pane().CaptureWithAttributes());
    return SetsAttribute(clock, 5);
  }));
  EXPECT_TRUE(SetsAttribute(clock, 96)) << clock;
  EXPECT_FALSE(SetsAttribute(clock, 93)) << clock;
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
}

TEST_F(Colours, OnAnEightColourTerminalBrightIsBold) {
  Launch({.arguments = {"--mute", "--fps", kQuickFrames}}, 80, 25, "xterm");
  ASSERT_TRUE(GoToPlayfield());
  const std::vector<std::string> top = pane().CaptureWithAttributes();
  ASSERT_FALSE(top.empty());
  EXPECT_NE(top[0].find("\x1b[1m0"), std::string::npos) << top[0];
  EXPECT_FALSE(SetsAttribute(top[0], 97)) << top[0];
  std::string clock;
  EXPECT_TRUE(Eventually([&] {
    clock = ClockWithAttributes(pane().CaptureWithAttributes());
    return SetsAttribute(clock, 5);
  }));
  EXPECT_TRUE(SetsAttribute(clock, 36)) << clock;
  EXPECT_TRUE(SetsAttribute(clock, 1)) << clock;
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
}

using Sizes = EndToEnd;

TEST_F(Sizes, EightyByTwentyFourShowsTheWholeGame) {
  Launch({.arguments = {"--mute", "--fps", "25"}}, 80, 24);
  ASSERT_TRUE(Shows(ShowsTitle));
  EXPECT_FALSE(ShowsSizeRequest(pane().Capture()));
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions));
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield));
  const Picture picture = pane().Capture();
  EXPECT_EQ(picture.rows(), 24);
  EXPECT_TRUE(BottomLineWhole(picture));
  EXPECT_EQ(SightColumn(picture), 35);
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(Sizes, TooSmallAtTheStartAsksForMoreAndWaits) {
  Launch({.arguments = {"--mute"}}, 60, 20);
  ASSERT_TRUE(Shows(ShowsSizeRequest));
  EXPECT_FALSE(ShowsTitle(pane().Capture()));
  pane().Keys({"x"});  // not a key for the unseen title
  pane().Resize(80, 25);
  ASSERT_TRUE(Shows(ShowsTitle));
  EXPECT_FALSE(ShowsSizeRequest(pane().Capture()));
  EXPECT_FALSE(ShowsInstructions(pane().Capture()));
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 130);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(Sizes, ShrinkingHoldsTheGameAndGrowingRedrawsItAll) {
  constexpr int kFramesPerSecond = 40;  // the clock drops by 4 a second
  Launch({.arguments = {"--mute", "--fps", std::to_string(kFramesPerSecond)}});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"Right"});
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; }));
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) > 0; }));
  const int clock_before = ClockValue(pane().Capture());

  pane().Resize(79, 30);
  ASSERT_TRUE(Shows(ShowsSizeRequest));
  EXPECT_FALSE(pane().Capture().Contains("score"));
  pane().Resize(60, 20);
  // Held for a second and a half, six units of the clock had it run on.
  EXPECT_FALSE(Eventually(
      [&] {
        const Picture picture = pane().Capture();
        return !ShowsSizeRequest(picture) || ShowsPlayfield(picture);
      },
      std::chrono::milliseconds(1500)));

  pane().Resize(80, 25);
  ASSERT_TRUE(Shows(ShowsPlayfield));
  const Picture back = pane().Capture();
  EXPECT_FALSE(ShowsSizeRequest(back));
  EXPECT_TRUE(back.RowText(1).starts_with("  score  0         Time"));
  EXPECT_TRUE(BottomLineWhole(back));
  EXPECT_EQ(SightColumn(back), 67);
  EXPECT_GE(ClockValue(back), clock_before - 3) << "the clock ran on while the game was held";
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

// In a larger pane the picture stands in the middle, the rest blank; at
// 80 x 25 it fills the pane again; each resize draws it whole in its place.
TEST_F(Sizes, ALargerTerminalShowsThePictureInItsMiddle) {
  Launch({.arguments = {"--mute", "--fps", "25"}}, 132, 50);
  const auto shown = [&](int columns) { return GameWindow(pane().Capture(), columns); };
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(shown(132)); })) << PaneText();
  pane().Keys({"x"});
  ASSERT_TRUE(Eventually([&] { return ShowsInstructions(shown(132)); })) << PaneText();
  pane().Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return ShowsPlayfield(shown(132)); })) << PaneText();
  pane().Keys({"Right"});
  // Rows 13 to 37 and columns 27 to 106 of the pane.
  const auto centred = [&] {
    const Picture whole = pane().Capture();
    const Picture picture = GameWindow(whole, 132);
    return whole.ColumnOf(13, "score") == 29 && BottomLineWhole(picture) &&
           SightColumn(picture) == 67 && whole.BlankOutside(13, 27, 25, 80);
  };
  EXPECT_TRUE(Eventually(centred)) << PaneText();

  pane().Resize(80, 25);
  EXPECT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    return picture.ColumnOf(1, "score") == 3 && BottomLineWhole(picture) &&
           SightColumn(picture) == 67;
  })) << PaneText();
  pane().Resize(132, 50);
  EXPECT_TRUE(Eventually(centred)) << PaneText();
  pane().Resize(80, 25);
  ASSERT_TRUE(Shows(ShowsPlayfield)) << PaneText();
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

using Suspend = EndToEnd;

TEST_F(Suspend, CtrlZGivesTheTerminalBackAndFgRedrawsWithoutABurst) {
  Launch({.arguments = {"--mute", "--fps", "40"}, .own_job = true});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"Right"});
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; }));
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) > 0; }));
  const int clock_before = ClockValue(pane().Capture());

  pane().Keys({"C-z"});
  ASSERT_TRUE(Eventually([&] { return pane().Capture().Contains("Stopped") && pane().AtPrompt(); }))
      << PaneText();
  EXPECT_FALSE(pane().Capture().Contains("score"));
  // Stopped, the terminal is the shell's again, in its own modes (the
  // shell's working directory is the pane's own).
  pane().Type("stty -g > stopped");
  pane().Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return !pane().files().Read("stopped").empty(); }));
  EXPECT_EQ(pane().files().Read("stopped"), game().ModesBefore());
  // Away a second and a half: sixty frames, if they were caught up.
  EXPECT_FALSE(Shows(ShowsPlayfield, std::chrono::milliseconds(1500)));

  pane().Type("fg");
  pane().Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    return ShowsPlayfield(picture) && BottomLineWhole(picture) && !picture.Contains("fg");
  }));
  const Picture back = pane().Capture();
  EXPECT_TRUE(back.RowText(1).starts_with("  score  0         Time"));
  EXPECT_GE(ClockValue(back), clock_before - 3) << "frames were caught up after fg";

  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

}  // namespace
}  // namespace korvand::e2e
