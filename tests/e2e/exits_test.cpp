// Every way out of the real program leaves the terminal as it was.
#include <csignal>
#include <string>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

// Launches the game through the EndToEnd fixture, brings it to a chosen screen and ends it from
// outside by a key, a signal or the closing of its pane. The launch then tells the exit status and
// the terminal modes from before and after. Each test waits for Ended() before it reads them,
// since they describe a finished run. The interrupted games also check that the pane is back at
// the shell's prompt.
struct Interruption {
  const char* name;
  int signal;  // sent with kill(); 0: the key below
  const char* key;
  // 128 plus the signal's number: SIGHUP is 1, which gives 129, and SIGQUIT is 3, which gives 131.
  // Ctrl-C arrives as SIGINT and shares its 130.
  int status;
};

void PrintTo(const Interruption& i, std::ostream* out) {
  *out << i.name;
}

class InterruptedGame : public EndToEnd, public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptedGame, EndsAtOnceWithTheTerminalAsItWas) {
  Launch({.arguments = {"--mute", "--fps", "20"}});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"Right"});  // mid-game: the sight on its way
  // From its start at column 35 the sight has to move right before the interruption, so the game
  // is caught while drawing changes.
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) > 35; }));
  if (GetParam().signal != 0) {
    ASSERT_EQ(kill(game().pid(), GetParam().signal), 0);
  } else {
    pane().Keys({GetParam().key});
  }
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), GetParam().status);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  // This polls until the prompt stands alone, so the single capture for the marker below looks at
  // a settled screen.
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  EXPECT_TRUE(pane().Capture().Contains(GameLaunch::kMarker)) << PaneText();
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptedGame,
                         ::testing::Values(Interruption{"CtrlC", 0, "C-c", 130},
                                           Interruption{"SIGINT", SIGINT, "", 130},
                                           Interruption{"SIGTERM", SIGTERM, "", 143},
                                           Interruption{"SIGHUP", SIGHUP, "", 129},
                                           Interruption{"SIGQUIT", SIGQUIT, "", 131}),
                         [](const auto& info) { return std::string(info.param.name); });

using Exits = EndToEnd;

TEST_F(Exits, CtrlCOnTheTitleEndsToo) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(Shows(ShowsTitle));
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 130);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(Exits, CtrlCDuringTheLineInputEndsToo) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(Shows(ShowsTitle));
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions));
  pane().Type("half a line");
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 130);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(Exits, ATerminalThatGoesAwayEndsTheProgramWithStatus1) {
  // Hang-ups ignored, as under nohup: the program learns of the loss from
  // the terminal itself.
  Launch({.arguments = {"--mute", "--fps", "20"}, .before = "trap '' HUP"});
  ASSERT_TRUE(GoToPlayfield());
  // Read before the pane closes, for the check at the end that this very process is gone.
  const pid_t pid = game().pid();
  pane().Close();
  // The modes are not compared here: the terminal they belong to has been closed.
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 1);
  EXPECT_TRUE(Eventually([&] { return kill(pid, 0) != 0; }));
}

}  // namespace
}  // namespace korvand::e2e
