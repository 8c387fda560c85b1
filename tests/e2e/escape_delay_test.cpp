// The wait for the rest of an escape sequence, on the real program: a
// cursor key whose bytes a slow link splits is still one key, ESCDELAY
// sets the wait as in curses programs, and an Escape with more in the same
// read is still an Escape.
#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

constexpr unsigned char kEsc = 0x1b;

struct SplitKey {
  const char* name;
  const char* environment;  // NAME=value, or empty
  const char* shown;        // the instructions' line after "ab", the split Left, "X"
};

class SplitCursorKey : public EndToEnd, public ::testing::WithParamInterface<SplitKey> {};

// Left typed at the instructions' line, its ESC 60 ms ahead of "[D".
TEST_P(SplitCursorKey, ArrivesAsTheEscapeDelayAllows) {
  LaunchOptions options{.arguments = {"--mute"}};
  if (*GetParam().environment != '\0')
    options.environment = {GetParam().environment};
  Launch(options);
  ASSERT_TRUE(Shows(ShowsTitle));
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions));
  pane().Type("ab");
  ASSERT_TRUE(Eventually([&] { return pane().Capture().RowText(21).ends_with("ab"); }));
  pane().Bytes({kEsc});
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  pane().Bytes({'[', 'D'});
  pane().Type("X");
  const std::string shown = GetParam().shown;
  EXPECT_TRUE(Eventually([&] { return pane().Capture().RowText(21).ends_with(shown); }))
      << PaneText();
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield));
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, SplitCursorKey,
    ::testing::Values(SplitKey{"ByDefault", "", "begin? aXb"},
                      SplitKey{"WithEscdelay200", "ESCDELAY=200", "begin? aXb"},
                      // Escape clears the line; "[D" and "X" are typed after it.
                      SplitKey{"WithEscdelay10", "ESCDELAY=10", "begin? [DX"}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape clears the typed "y", and the Enter read with it answers: the
// program ends instead of playing again.
TEST_F(EndToEnd, AnEscapeReadTogetherWithEnterIsStillAnEscape) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"F1"});
  ASSERT_TRUE(Shows(ShowsGameOver));
  pane().Type("y");
  ASSERT_TRUE(Eventually([&] { return pane().Capture().Contains("(Y/N)? y"); })) << PaneText();
  pane().Bytes({kEsc, '\r'});
  ASSERT_TRUE(game().Ended()) << PaneText();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

}  // namespace
}  // namespace korvand::e2e
