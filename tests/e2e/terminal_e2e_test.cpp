// The real program against the terminal itself: types of terminal,
// colours, sizes, resizing and suspending.
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace korvand::e2e {
namespace {

// Passes for a row of exactly 80 characters drawn from the five glyphs below, blanks included. It
// finds stray text and cut lines, and does not check which glyph stands where.
bool BottomLineWhole(const Picture& picture) {
  const std::u32string row = picture.Row(23);
  // The row is a u32string, so this counts characters and not UTF-8 bytes, of which ▄ alone takes
  // three.
  if (row.size() != 80)
    return false;
  for (char32_t glyph : row) {
    if (glyph != U'▄' && glyph != U'▌' && glyph != U'╬' && glyph != U'▐' && glyph != U' ')
      return false;
  }
  return true;
}

// The text of the request for more room: the tests expect it at 79 x 30 and 60 x 20, and not at 80
// x 24.
bool ShowsSizeRequest(const Picture& picture) {
  return picture.Contains("80 x 24");
}

class TerminalType : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

// Walks one whole game on each terminal type. Each key waits until its screen is seen, since a key
// sent early could be taken by the screen before.
TEST_P(TerminalType, PlaysAndGivesTheTerminalBack) {
  KorvandRun run({"--mute", "--fps", "25"}, 80, 25, GetParam());
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(pane.Capture()); }));
  EXPECT_TRUE(pane.Capture().RowText(2).starts_with("░░┌──"));
  pane.Keys({"F10"});  // no trap yet: any key leaves the title
  ASSERT_TRUE(Eventually([&] { return ShowsInstructions(pane.Capture()); }));
  pane.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return ShowsPlayfield(pane.Capture()); }));
  EXPECT_TRUE(BottomLineWhole(pane.Capture()));
  pane.Keys({"Right"});
  // The sight starts in column 35, as the 80 x 24 test checks, and one Right takes it to 67.
  // Seeing 67 shows that the arrow's escape sequence was understood on this type.
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane.Capture()) == 67; }));
  QuitFromPlayfield(run);
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  // Equal modes say nothing about what is displayed, so the shell's text has to be in view as
  // well.
  EXPECT_TRUE(pane.Capture().Contains(kShellMarker));
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalType,
                         ::testing::Values("tmux-256color", "tmux", "screen", "screen-256color",
                                           "xterm", "xterm-256color"),
                         [](const auto& info) {
                           // GoogleTest does not take a dash in a parameter's name:
                           // "tmux-256color" becomes "tmux_256color".
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-')
                               c = '_';
                           }
                           return name;
                         });

using Colours = EndToEnd;

// The escape sequences tmux reports for row 1, from "Time" on.
std::string ClockWithAttributes(const std::vector<std::string>& rows) {
  if (rows.empty())
    return {};
  const auto at = rows[0].find("Time");
  // Without "Time" the result is empty, where substr(npos) would throw. SetsAttribute finds
  // nothing in an empty string, so a polling caller simply tries again.
  return at == std::string::npos ? std::string() : rows[0].substr(at);
}

// Whether the SGR sequences in `text` (ESC [ a;b;... m) set `code`.
bool SetsAttribute(const std::string& text, int code) {
  for (auto at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    const auto end = text.find('m', at);
    if (end == std::string::npos)
      break;
    // Skips the two characters ESC [ and stops before the m: for ESC [5;96m at 0, end is 6 and the
    // four characters from 2 on are "5;96".
    std::stringstream parameters(text.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(parameters, number, ';');) {
      // Whole parameters are compared, so looking for 5 does not match the 95 of another colour.
      if (number == std::to_string(code))
        return true;
    }
  }
  return false;
}

// The clock of a game at this pace blinks after about three seconds.
constexpr char kQuickFrames[] = "150";

TEST_F(Colours, BrightWhiteOnBlackThenBlinkingLightCyan) {
  KorvandRun run({"--mute", "--fps", kQuickFrames});
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(GoToPlayfield(pane));
  const std::vector<std::string> top = pane.CaptureWithAttributes();
  ASSERT_FALSE(top.empty());
  // A real black background, whatever the terminal's own; the score in
  // colour 15, bright white, not bold.
  EXPECT_TRUE(SetsAttribute(top[0], 40)) << top[0];
  // The 0 is the score's digit. It must follow a sequence that sets 97 and nothing else.
  EXPECT_NE(top[0].find("\x1b[97m0"), std::string::npos) << top[0];
  EXPECT_FALSE(SetsAttribute(top[0], 1)) << top[0];
  // Below 11 the clock blinks in light cyan (27 is 11, blinking), not yellow.
  std::string clock;
  // The lambda keeps its latest capture in clock, so the colour checks below look at the same text
  // in which blinking was found.
  EXPECT_TRUE(Eventually([&] {
    clock = ClockWithAttributes(pane.CaptureWithAttributes());
    return SetsAttribute(clock, 5);
  }));
  EXPECT_TRUE(SetsAttribute(clock, 96)) << clock;
  EXPECT_FALSE(SetsAttribute(clock, 93)) << clock;
  pane.Keys({"C-c"});
  ASSERT_TRUE(run.Ended());
}

// With eight colours there is no code such as 97 for a bright one, so brightness has to come from
// bold, code 1.
TEST_F(Colours, OnAnEightColourTerminalBrightIsBold) {
  KorvandRun run({"--mute", "--fps", kQuickFrames}, 80, 25, "xterm");
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(GoToPlayfield(pane));
  const std::vector<std::string> top = pane.CaptureWithAttributes();
  ASSERT_FALSE(top.empty());
  EXPECT_NE(top[0].find("\x1b[1m0"), std::string::npos) << top[0];
  EXPECT_FALSE(SetsAttribute(top[0], 97)) << top[0];
  std::string clock;
  EXPECT_TRUE(Eventually([&] {
    clock = ClockWithAttributes(pane.CaptureWithAttributes());
    return SetsAttribute(clock, 5);
  }));
  // Light cyan is made of two codes here, cyan 36 and bold 1, where the test above expects the
  // single 96.
  EXPECT_TRUE(SetsAttribute(clock, 36)) << clock;
  EXPECT_TRUE(SetsAttribute(clock, 1)) << clock;
  pane.Keys({"C-c"});
  ASSERT_TRUE(run.Ended());
}

using Sizes = EndToEnd;

TEST_F(Sizes, EightyByTwentyFourShowsTheWholeGame) {
  KorvandRun run({"--mute", "--fps", "25"}, 80, 24);
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(pane.Capture()); }));
  EXPECT_FALSE(ShowsSizeRequest(pane.Capture()));
  pane.Keys({"x"});
  ASSERT_TRUE(Eventually([&] { return ShowsInstructions(pane.Capture()); }));
  pane.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return ShowsPlayfield(pane.Capture()); }));
  const Picture picture = pane.Capture();
  EXPECT_EQ(picture.rows(), 24);
  EXPECT_TRUE(BottomLineWhole(picture));
  EXPECT_EQ(SightColumn(picture), 35);
  QuitFromPlayfield(run);
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

TEST_F(Sizes, TooSmallAtTheStartAsksForMoreAndWaits) {
  KorvandRun run({"--mute"}, 60, 20);
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(Eventually([&] { return ShowsSizeRequest(pane.Capture()); }));
  EXPECT_FALSE(ShowsTitle(pane.Capture()));
  pane.Keys({"x"});  // not a key for the unseen title
  pane.Resize(80, 25);
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(pane.Capture()); }));
  EXPECT_FALSE(ShowsSizeRequest(pane.Capture()));
  // The x was typed while the request was up. Had it been kept for later, it would have left the
  // title and brought the instructions.
  EXPECT_FALSE(ShowsInstructions(pane.Capture()));
  pane.Keys({"C-c"});
  ASSERT_TRUE(run.Ended());
  // 128 plus 2, the number of SIGINT: the shell's convention for an end by Ctrl-C.
  EXPECT_EQ(run.status(), 130);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

TEST_F(Sizes, ShrinkingHoldsTheGameAndGrowingRedrawsItAll) {
  constexpr int kFramesPerSecond = 40;  // the clock drops by 4 a second
  KorvandRun run({"--mute", "--fps", std::to_string(kFramesPerSecond)});
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(GoToPlayfield(pane));
  pane.Keys({"Right"});
  // Moves the sight off its starting column, so that finding it at 67 after the resizes tells the
  // held game from a new one.
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane.Capture()) == 67; }));
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane.Capture()) > 0; }));
  const int clock_before = ClockValue(pane.Capture());

  // One column too few, with rows to spare: the width alone must bring the request.
  pane.Resize(79, 30);
  ASSERT_TRUE(Eventually([&] { return ShowsSizeRequest(pane.Capture()); }));
  EXPECT_FALSE(pane.Capture().Contains("score"));
  pane.Resize(60, 20);
  // Held for a second and a half, six units of the clock had it run on.
  const auto held_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  // Eventually is turned round here: it polls for the failure, and the test passes when the whole
  // time goes by without it. The same call provides the wait.
  EXPECT_FALSE(Eventually(
      [&] { return !ShowsSizeRequest(pane.Capture()) || ShowsPlayfield(pane.Capture()); },
      std::chrono::duration_cast<std::chrono::milliseconds>(held_until -
                                                            std::chrono::steady_clock::now())));

  pane.Resize(80, 25);
  ASSERT_TRUE(Eventually([&] { return ShowsPlayfield(pane.Capture()); }));
  const Picture back = pane.Capture();
  EXPECT_FALSE(ShowsSizeRequest(back));
  EXPECT_TRUE(back.RowText(1).starts_with("  score  0         Time"));
  EXPECT_TRUE(BottomLineWhole(back));
  EXPECT_EQ(SightColumn(back), 67);
  // Three units are allowed for play before and after the hold. From 50 the clock may show 47,
  // while running on through the hold would bring it to 44 or less.
  EXPECT_GE(ClockValue(back), clock_before - 3) << "the clock ran on while the game was held";
  QuitFromPlayfield(run);
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

using Suspend = EndToEnd;

TEST_F(Suspend, CtrlZGivesTheTerminalBackAndFgRedrawsWithoutABurst) {
  ScratchDir dir;
  // An interactive bash has the job control that Ctrl-Z and fg need. Skipping the startup files
  // keeps the prompt as set here, and the test waits for that text.
  TmuxPane pane(80, 25, "PS1='korvand-shell$ ' exec bash --norc --noprofile -i");
  ASSERT_TRUE(Eventually([&] { return pane.Capture().Contains("korvand-shell$"); }));
  const std::string d = Quoted(dir.path().string());
  pane.Type("cd " + d + "; stty -g > before");
  pane.Keys({"Enter"});
  // The redirection creates the file before stty writes to it, so the wait is for content and not
  // for the file.
  ASSERT_TRUE(Eventually([&] { return dir.Read("before").size() > 0; }));
  // A command line of its own: a stopped job lets the rest of its line run.
  pane.Type(Quoted(KorvandBinary()) + " --mute --fps 40");
  pane.Keys({"Enter"});
  ASSERT_TRUE(GoToPlayfield(pane));
  pane.Keys({"Right"});
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane.Capture()) == 67; }));
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane.Capture()) > 0; }));
  const int clock_before = ClockValue(pane.Capture());

  pane.Keys({"C-z"});
  ASSERT_TRUE(Eventually([&] { return pane.Capture().Contains("Stopped"); }));
  EXPECT_FALSE(pane.Capture().Contains("score"));
  // Stopped, the terminal is the shell's again, in its own modes.
  pane.Type("stty -g > stopped");
  pane.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return dir.Read("stopped").size() > 0; }));
  EXPECT_EQ(dir.Read("stopped"), dir.Read("before"));
  // Away a second and a half: sixty frames, if they were caught up.
  EXPECT_FALSE(
      Eventually([&] { return ShowsPlayfield(pane.Capture()); }, std::chrono::milliseconds(1500)));

  pane.Type("fg");
  pane.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] {
    // One capture serves all three conditions, so they hold for the same picture. The typed "fg"
    // must be gone too, which shows that the shell's text was drawn over.
    const Picture picture = pane.Capture();
    return ShowsPlayfield(picture) && BottomLineWhole(picture) && !picture.Contains("fg");
  }));
  const Picture back = pane.Capture();
  EXPECT_TRUE(back.RowText(1).starts_with("  score  0         Time"));
  // Ten frames make one unit of the clock, so sixty frames caught up would cost six units, twice
  // what is allowed.
  EXPECT_GE(ClockValue(back), clock_before - 3) << "frames were caught up after fg";

  pane.Keys({"F1"});
  ASSERT_TRUE(Eventually([&] { return ShowsGameOver(pane.Capture()); }));
  pane.Keys({"n", "Enter"});
  // The line on which fg was typed was hidden during play. Seeing it again means the shell's
  // screen is back and can be typed to.
  ASSERT_TRUE(Eventually([&] { return pane.Capture().Contains("korvand-shell$ fg"); }));
  // The status is saved first because stty would replace $?. As "after" is written last, content
  // in it means that "status" is complete.
  pane.Type("echo $? > status; stty -g > after");
  pane.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return dir.Read("after").size() > 0; }));
  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));
}

}  // namespace
}  // namespace korvand::e2e
