// The terminal taken over and given back on a pseudo-terminal: every way
// out leaves its modes exactly as they were, also where the terminal takes
// no more output, and from a signal handler; a terminal that cannot be
// driven is refused with its reason and left untouched; a write the
// terminal refuses ends the program with the reason, or quietly once the
// terminal has hung up; and a write that waits for the terminal answers
// its watch.
#include "hosts/real/terminal_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "tests/hosts/screen_models.h"
#include "tests/support/standard_streams_on_pty.h"
#include "tests/support/terminal_type_name.h"

namespace korvand::hosts {
namespace {

using test_support::SameModes;
using test_support::StandardStreamsOnPty;

constexpr char kLeaveSecondScreen[] = "\x1b[?1049l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kResetAttributes[] = "\x1b(B\x1b[m";

// Water with one letter on it, so that the picture has a glyph to send.
platform::Screen WaterWithALetter() {
  platform::Screen screen = Water();
  Write(screen, 1, 3, "s", 7);
  return screen;
}

// Writes to the terminal until it has no room left, as if nobody read it.
// The kernel moves some of it on to the reading side a moment later, so it
// is filled again until no room comes back.
void FillTheTerminal() {
  const int output = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(output, 0);
  const std::string filler(4096, 'z');
  for (int round = 0; round < 100; ++round) {
    while (write(output, filler.data(), filler.size()) > 0) {
    }
    pollfd room{output, POLLOUT, 0};
    if (poll(&room, 1, 20) == 0)
      break;
  }
  close(output);
}

// Each of `parts` is among what the terminal got, after all that had been
// waiting for it: a full terminal had the rest of its queue dropped for them.
::testing::AssertionResult EndsTheGamesLook(const std::string& written,
                                            const std::vector<const char*>& parts) {
  const std::size_t last_waiting = written.rfind('z');
  for (const char* part : parts) {
    const std::size_t at = written.rfind(part);
    if (at == std::string::npos)
      return ::testing::AssertionFailure() << "no " << part + 1;
    if (last_waiting != std::string::npos && at < last_waiting)
      return ::testing::AssertionFailure() << part + 1 << " before what was waiting";
  }
  return ::testing::AssertionSuccess();
}

struct Ending {
  const char* name;
  std::function<void(std::optional<TerminalScreen>&)> end;
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class GivenBack : public ::testing::TestWithParam<Ending> {};

// What is seen on the terminal is noted while it stands in for standard
// output, and checked once standard output is back.
TEST_P(GivenBack, WithTheModesAsTheyWere) {
  termios before{}, during{}, after{};
  std::string written;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    before = pty.Modes();
    std::optional<TerminalScreen> screen;
    screen.emplace();
    screen->Show(WaterWithALetter());
    during = pty.Modes();
    pty.Written();
    GetParam().end(screen);
    after = pty.Modes();
    written = pty.Written();
  }
  EXPECT_FALSE(SameModes(before, during)) << "the terminal was not taken over";
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_NE(written.find(kLeaveSecondScreen), std::string::npos) << "the second screen left";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GivenBack,
    ::testing::Values(Ending{"Destroyed", [](auto& screen) { screen.reset(); }},
                      Ending{"Closed", [](auto& screen) { screen->Close(); }},
                      Ending{"InHaste", [](auto& screen) { screen->CloseInHaste(); }},
                      Ending{"LeftForASuspendThenDestroyed",
                             [](auto& screen) {
                               screen->Leave();
                               screen.reset();
                             }},
                      Ending{"BackFromASuspendThenDestroyed",
                             [](auto& screen) {
                               screen->Leave();
                               screen->Reenter();
                               screen->Show(WaterWithALetter());
                               screen.reset();
                             }},
                      Ending{"ModesLeftForASuspendThenDestroyed",
                             [](auto& screen) {
                               screen->LeaveModesOnly();
                               screen.reset();
                             }},
                      Ending{"BackFromAModesOnlySuspendThenClosed",
                             [](auto& screen) {
                               screen->LeaveModesOnly();
                               screen->ReenterModesOnly();
                               screen->Show(WaterWithALetter());
                               screen->Close();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// However the terminal is given back, a terminal that takes nothing more
// gets its modes back all the same, and once it reads again it finds the
// end of the game's look after what it had begun to take; the rest of
// what waited is dropped.
class GivenBackToATerminalThatTakesNothing : public ::testing::TestWithParam<Ending> {};

TEST_P(GivenBackToATerminalThatTakesNothing, WithTheModesAsTheyWere) {
  termios before{}, after{};
  std::string written;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    before = pty.Modes();
    std::optional<TerminalScreen> screen;
    screen.emplace();
    screen->Show(WaterWithALetter());
    FillTheTerminal();
    GetParam().end(screen);
    after = pty.Modes();
    written = pty.Written();
  }
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_TRUE(EndsTheGamesLook(written, {kLeaveSecondScreen}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GivenBackToATerminalThatTakesNothing,
    ::testing::Values(Ending{"Destroyed", [](auto& screen) { screen.reset(); }},
                      Ending{"Closed", [](auto& screen) { screen->Close(); }},
                      Ending{"InHaste", [](auto& screen) { screen->CloseInHaste(); }},
                      Ending{"LeftForASuspendThenDestroyed",
                             [](auto& screen) {
                               screen->Leave();
                               screen.reset();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalScreenSuspend, WithTheModesOnlySendsNothingAndTheNextPictureIsFull) {
  termios before{}, during{}, left{}, back{};
  std::string sent_to_leave, picture_after;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    before = pty.Modes();
    TerminalScreen screen;
    screen.Show(WaterWithALetter());
    during = pty.Modes();
    pty.Written();
    screen.LeaveModesOnly();
    left = pty.Modes();
    sent_to_leave = pty.Written();
    screen.ReenterModesOnly();
    back = pty.Modes();
    screen.Show(WaterWithALetter());
    picture_after = pty.Written();
  }
  EXPECT_TRUE(SameModes(before, left));
  EXPECT_EQ(sent_to_leave, "");
  EXPECT_TRUE(SameModes(during, back));
  EXPECT_NE(picture_after.find("\x1b[H\x1b[2J"), std::string::npos) << "drawn in full";
  EXPECT_EQ(picture_after.find(kLeaveSecondScreen), std::string::npos);
}

// The handler of a fatal signal gives the terminal back with only what is
// safe in a handler: the modes, and the bytes that end the game's look,
// tried once. Where the terminal takes nothing more, what waited for it is
// dropped for them.
struct Rescue {
  const char* name;
  bool terminal_full;
};

void PrintTo(const Rescue& rescue, std::ostream* out) {
  *out << rescue.name;
}

void RestoreOnSignal(int) {
  TerminalScreen::RestoreFromSignalHandler();
}

class RestoredFromASignalHandler : public ::testing::TestWithParam<Rescue> {};

TEST_P(RestoredFromASignalHandler, WithTheModesAndTheLookGivenBack) {
  struct sigaction action {
  }, previous{};
  action.sa_handler = RestoreOnSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  termios before{}, after{};
  std::string written;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    before = pty.Modes();
    TerminalScreen screen;
    screen.Show(WaterWithALetter());
    pty.Written();
    if (GetParam().terminal_full)
      FillTheTerminal();
    raise(SIGUSR1);
    after = pty.Modes();
    written = pty.Written();
  }
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_TRUE(EndsTheGamesLook(written, {kResetAttributes, kShowCursor, kLeaveSecondScreen}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, RestoredFromASignalHandler,
                         ::testing::Values(Rescue{"TakingOutput", false},
                                           Rescue{"TakingNothing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RestoredFromASignalHandler, IsNothingOnceTheTerminalIsGivenBack) {
  termios changed{}, after{};
  std::string written;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    {
      TerminalScreen screen;
      screen.Show(WaterWithALetter());
    }
    // The shell's own change, after the game.
    changed = pty.Modes();
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ASSERT_EQ(tcsetattr(STDOUT_FILENO, TCSANOW, &changed), 0);
    pty.Written();
    TerminalScreen::RestoreFromSignalHandler();
    after = pty.Modes();
    written = pty.Written();
  }
  EXPECT_TRUE(SameModes(changed, after));
  EXPECT_EQ(written, "");
}

// A write that waits for the terminal waits on the watch's descriptor too.
class Watch {
 public:
  Watch() {
    if (pipe(fds_) != 0)
      fds_[0] = fds_[1] = -1;
  }
  ~Watch() {
    close(fds_[0]);
    close(fds_[1]);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  int fd() const { return fds_[0]; }
  void Wake() { [[maybe_unused]] const ssize_t written = write(fds_[1], "w", 1); }
  void Drain() {
    char byte;
    [[maybe_unused]] const ssize_t count = read(fds_[0], &byte, 1);
  }

 private:
  int fds_[2];
};

struct Ended {};

TEST(TerminalScreenWatch, AThrowFromItDropsThePictureAndTheNextIsDrawnInFull) {
  bool thrown = false;
  std::string next;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    TerminalScreen screen;
    Watch watch;
    screen.WatchWhileWriting(
        watch.fd(), [] { throw Ended{}; }, nullptr);
    FillTheTerminal();
    watch.Wake();
    try {
      screen.Show(WaterWithALetter());
    } catch (const Ended&) {
      thrown = true;
    }
    pty.Written();  // the terminal reads again
    screen.Show(WaterWithALetter());
    next = pty.Written();
  }
  EXPECT_TRUE(thrown);
  EXPECT_NE(next.find("\x1b[H\x1b[2J"), std::string::npos) << "drawn in full";
}

TEST(TerminalScreenWatch, AWriteSaysWhenItIsBlockedAndWhenItGoesOn) {
  std::vector<bool> blocked;
  int woken = 0;
  std::string written;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    TerminalScreen screen;
    Watch watch;
    screen.WatchWhileWriting(
        watch.fd(),
        [&] {
          ++woken;
          watch.Drain();
        },
        [&](bool is) {
          blocked.push_back(is);
          if (is)
            written += pty.Written();  // the terminal reads again
        });
    FillTheTerminal();
    screen.Show(WaterWithALetter());
    written += pty.Written();
  }
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(blocked, (std::vector<bool>{true, false}));
  EXPECT_NE(written.find("\x1b[H\x1b[2J"), std::string::npos) << "the picture went on";
}

// The terminal's description that standard output shares with the shell
// is never made non-blocking, not even while a write waits for a terminal
// that takes nothing (the program could be stopped there), and standard
// output is on it again once the terminal is given back.
TEST(TerminalScreenWrite, LeavesTheSharedDescriptionBlocking) {
  std::vector<int> shared_flags_while_blocked;
  int flags_after = -1;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    const int shared = dup(STDOUT_FILENO);
    {
      TerminalScreen screen;
      Watch watch;
      screen.WatchWhileWriting(
          watch.fd(), [&] { watch.Drain(); },
          [&](bool is) {
            if (!is)
              return;
            shared_flags_while_blocked.push_back(fcntl(shared, F_GETFL));
            pty.Written();  // the terminal reads again
          });
      FillTheTerminal();
      screen.Show(WaterWithALetter());
      pty.Written();
    }
    flags_after = fcntl(STDOUT_FILENO, F_GETFL);
    close(shared);
  }
  ASSERT_EQ(shared_flags_while_blocked.size(), 1u) << "the write never waited";
  EXPECT_EQ(shared_flags_while_blocked[0] & O_NONBLOCK, 0);
  ASSERT_GE(flags_after, 0);
  EXPECT_EQ(flags_after & O_NONBLOCK, 0) << "standard output left on a description of its own";
}

// Descriptions with a size of their own and without one (the Linux
// console's), with a second screen and without: each is driven, and given
// back with its modes as they were.
class Driven : public ::testing::TestWithParam<const char*> {};

TEST_P(Driven, AndGivenBackWithTheModesAsTheyWere) {
  termios before{}, after{};
  std::string drawn;
  {
    StandardStreamsOnPty pty(25, 80, GetParam());
    before = pty.Modes();
    {
      TerminalScreen screen;
      screen.Show(WaterWithALetter());
      drawn = pty.Written();
    }
    after = pty.Modes();
  }
  EXPECT_NE(drawn.find('s'), std::string::npos) << "the picture";
  EXPECT_TRUE(SameModes(before, after));
}

INSTANTIATE_TEST_SUITE_P(
    Types, Driven, ::testing::Values("xterm-256color", "tmux-256color", "screen", "linux", "vt100"),
    [](const auto& info) { return test_support::TerminalTypeName(info.param); });

struct Refusal {
  const char* type;
  std::string reason;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.type;
}

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithItsReasonAndTheTerminalUntouched) {
  termios before{}, after{};
  std::string reason, written;
  {
    StandardStreamsOnPty pty(25, 80, GetParam().type);
    before = pty.Modes();
    try {
      TerminalScreen screen;
    } catch (const std::runtime_error& refusal) {
      reason = refusal.what();
    }
    after = pty.Modes();
    written = pty.Written();
  }
  EXPECT_EQ(reason, GetParam().reason);
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_EQ(written, "") << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Types, Refused,
    ::testing::Values(
        Refusal{"dumb", "a terminal of type 'dumb' cannot place the cursor"},
        Refusal{"tek4025ex", "a terminal of type 'tek4025ex' cannot place the cursor"},
        Refusal{"no-such-terminal", "cannot drive a terminal of type 'no-such-terminal'"}),
    [](const auto& info) { return test_support::TerminalTypeName(info.param.type); });

TEST(TerminalScreenWrite, ThatFailsThrowsItsReason) {
  std::string reason;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    TerminalScreen screen;
    const int output = dup(STDOUT_FILENO);
    const int read_only = open("/dev/null", O_RDONLY);
    dup2(read_only, STDOUT_FILENO);
    try {
      screen.Show(WaterWithALetter());
    } catch (const std::runtime_error& failure) {
      reason = failure.what();
    }
    dup2(output, STDOUT_FILENO);
    close(output);
    close(read_only);
  }
  EXPECT_EQ(reason, "cannot write to the terminal (Bad file descriptor)");
}

TEST(TerminalScreenWrite, AfterAHangUpEndsTheProgramQuietly) {
  std::optional<platform::ProgramEnd> end;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    TerminalScreen screen;
    screen.Show(WaterWithALetter());
    pty.HangUp();
    platform::Screen changed = Water();
    changed.at(2, 2) = platform::Cell{'x', 7, 0};
    try {
      screen.Show(changed);
    } catch (const platform::ProgramEnd& ending) {
      end = ending;
    }
  }
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 1);
  EXPECT_EQ(end->report, "");
}

}  // namespace
}  // namespace korvand::hosts
