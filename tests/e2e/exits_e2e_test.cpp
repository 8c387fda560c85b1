// Every way out of the real program leaves the terminal as it was.
#include <csignal>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace korvand::e2e {
namespace {

// Starts the game from a shell in a tmux pane, ends it by a key, a signal or the loss of its
// terminal, and checks what the shell noted in files around it: the exit status and the stty -g
// modes. The shell outlives the game to write them. Ended() has to come before status() and
// ModesAfter(), because it waits for the status file, which the shell puts in place last.
struct Interruption {
  const char* name;
  int signal;  // sent with kill(); 0: the key below
  const char* key;
  // 128 plus the signal's number, the shells' convention: SIGINT is 2, which gives 130, and
  // SIGTERM is 15, which gives 143.
  int status;
};

// GoogleTest finds this by argument-dependent lookup and names the case in messages instead of
// dumping its bytes.
void PrintTo(const Interruption& i, std::ostream* out) {
  *out << i.name;
}

class InterruptedGame : public EndToEnd, public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptedGame, EndsAtOnceWithTheTerminalAsItWas) {
  KorvandRun run({"--mute", "--fps", "20"});
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(GoToPlayfield(pane));
  pane.Keys({"Right"});  // mid-game: the sight on its way
  // The sight starts at column 35, so a greater column proves that the key was taken and play is
  // under way.
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane.Capture()) > 35; }));
  if (GetParam().signal != 0) {
    ASSERT_EQ(kill(run.pid(), GetParam().signal), 0);
  } else {
    // Typed at the terminal, Ctrl-C reaches the shell too; its trap keeps it alive to note the
    // status.
    pane.Keys({GetParam().key});
  }
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.status(), GetParam().status);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  const Picture after = pane.Capture();
  EXPECT_TRUE(after.Contains(kShellMarker));
  EXPECT_FALSE(after.Contains("score"));
  EXPECT_FALSE(after.Contains("▄▄▄▄"));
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
  KorvandRun run({"--mute"});
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(pane.Capture()); }));
  pane.Keys({"C-c"});
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.status(), 130);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

TEST_F(Exits, CtrlCDuringTheLineInputEndsToo) {
  KorvandRun run({"--mute"});
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(pane.Capture()); }));
  pane.Keys({"x"});
  ASSERT_TRUE(Eventually([&] { return ShowsInstructions(pane.Capture()); }));
  // No Enter follows, so the line is still being edited when Ctrl-C arrives.
  pane.Type("half a line");
  pane.Keys({"C-c"});
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.status(), 130);
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

TEST_F(Exits, ATerminalThatGoesAwayEndsTheProgramWithStatus1) {
  // Hang-ups ignored, as under nohup: the program learns of the loss from
  // the terminal itself.
  KorvandRun run({"--mute", "--fps", "20"}, 80, 25, "tmux-256color", "trap '' HUP");
  TmuxPane& pane = run.pane();
  ASSERT_TRUE(GoToPlayfield(pane));
  const pid_t game = run.pid();
  pane.Close();
  ASSERT_TRUE(run.Ended());
  // A SIGHUP death would read 129; 1 tells the two apart.
  EXPECT_EQ(run.status(), 1);
  // Signal 0 delivers nothing; kill() fails here once the process no longer exists.
  EXPECT_TRUE(Eventually([&] { return kill(game, 0) != 0; }));
}

}  // namespace
}  // namespace korvand::e2e
