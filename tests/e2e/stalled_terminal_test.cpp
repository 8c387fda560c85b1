// The terminal stops taking output under the game, as over a stalled link
// or in a frozen window: the tmux server that reads the pane is stopped,
// and resizes make the game draw its picture again and again until the
// pane's terminal is full. The game's writes wait, its signals do not: an
// ending signal ends it while the terminal still takes nothing, with the
// signal's status and the modes as they were, and the terminal shows the
// shell's prompt once it reads again; Ctrl-Z stops it with the shell's
// modes. A terminal that reads again finds play where it stood, its clock
// held meanwhile and no CPU burned.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/end_to_end.h"
#include "tests/support/frozen_terminal.h"
#include "tests/support/process_stat.h"

namespace korvand::e2e {
namespace {

using test_support::BottomLineWhole;

using test_support::FrozenTerminal;
using test_support::ProcessAlive;
using test_support::ProcessCpuTicks;
using test_support::ProcessStopped;

// Far longer than a game that is not held up by its terminal takes to
// answer a signal: one that waits for its terminal never does.
constexpr auto kReaction = std::chrono::seconds(20);

struct EndingSignal {
  const char* name;
  int signal;
};

void PrintTo(const EndingSignal& ending, std::ostream* out) {
  *out << ending.name;
}

class WhileTheTerminalTakesNothing : public EndToEnd,
                                     public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(WhileTheTerminalTakesNothing, AnEndingSignalEndsTheGameWithTheTerminalGivenBack) {
  Launch({.arguments = {"--mute"}});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Shows(ShowsTitle));
  FrozenTerminal terminal(pid);
  ASSERT_TRUE(terminal.frozen());
  ASSERT_TRUE(terminal.FillWith(pid)) << "the terminal never filled";

  ASSERT_EQ(kill(pid, GetParam().signal), 0);
  EXPECT_TRUE(Eventually([&] { return !ProcessAlive(pid); }, kReaction))
      << "the game waited for the terminal to read";
  terminal.Thaw();
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 128 + GetParam().signal);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  // The pictures it had not taken were dropped, the end of the game's
  // screen was not.
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

INSTANTIATE_TEST_SUITE_P(Signals, WhileTheTerminalTakesNothing,
                         ::testing::Values(EndingSignal{"SIGTERM", SIGTERM},
                                           EndingSignal{"SIGINT", SIGINT},
                                           EndingSignal{"SIGHUP", SIGHUP},
                                           EndingSignal{"SIGQUIT", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

using StalledTerminal = EndToEnd;

TEST_F(StalledTerminal, CtrlZStopsTheGameWithTheShellsModesAndFgBringsItBack) {
  Launch({.arguments = {"--mute"}, .own_job = true});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Shows(ShowsTitle));
  {
    FrozenTerminal terminal(pid);
    ASSERT_TRUE(terminal.frozen());
    ASSERT_TRUE(terminal.FillWith(pid)) << "the terminal never filled";
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    EXPECT_TRUE(Eventually([&] { return ProcessStopped(pid); }, kReaction))
        << "the game waited for the terminal to read";
    EXPECT_EQ(terminal.Modes(), game().ModesBefore()) << "stopped in the game's modes";
  }
  // The shell's words go over the game's picture, which the terminal was
  // never told to leave.
  ASSERT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    return picture.Contains("Stopped") && picture.Contains("korvand-e2e$");
  })) << PaneText();
  pane().Type("fg");
  pane().Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    return ShowsTitle(picture) && !picture.Contains("fg") && !picture.Contains("Stopped");
  })) << PaneText();
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 130);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

TEST_F(StalledTerminal, PlayGoesOnWhereItStoodOnceTheTerminalReadsAgain) {
  constexpr int kFramesPerSecond = 40;  // the clock drops by 4 a second
  Launch({.arguments = {"--mute", "--fps", std::to_string(kFramesPerSecond)}});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"Right"});
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; }));
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) > 0; }));
  const int clock_before = ClockValue(pane().Capture());
  {
    FrozenTerminal terminal(pid);
    ASSERT_TRUE(terminal.frozen());
    ASSERT_TRUE(terminal.FillWith(pid)) << "the terminal never filled";
    // A second and a half: six units of the clock, had it run on.
    const long ticks_before = ProcessCpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LT(ProcessCpuTicks(pid) - ticks_before, sysconf(_SC_CLK_TCK) / 2)
        << "CPU ticks while the terminal took nothing";
    EXPECT_TRUE(ProcessAlive(pid));
  }
  ASSERT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    return ShowsPlayfield(picture) && BottomLineWhole(picture) && SightColumn(picture) == 67;
  })) << PaneText();
  EXPECT_GE(ClockValue(pane().Capture()), clock_before - 3)
      << "the clock ran on while the terminal took nothing";
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

}  // namespace
}  // namespace korvand::e2e
