// The terminal taken over and given back on a pseudo-terminal: every way
// out leaves its modes exactly as they were, a terminal that cannot be
// driven is refused with its reason and left untouched, and a write the
// terminal refuses ends the program with the reason, or quietly once the
// terminal has hung up.
#include "hosts/real/terminal_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/program_end.h"
#include "tests/hosts/real/standard_streams_on_pty.h"

namespace korvand::hosts {
namespace {

constexpr char kLeaveSecondScreen[] = "\x1b[?1049l";

platform::Screen Water() {
  platform::Screen screen;
  for (auto& row : screen.cells)
    row.fill(platform::Cell{32, 7, 0});
  screen.at(1, 3) = platform::Cell{'s', 7, 0};
  return screen;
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
    screen->Show(Water());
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
                               screen->Show(Water());
                               screen.reset();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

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
    [](const auto& info) {
      std::string name = info.param.type;
      for (char& c : name) {
        if (c == '-')
          c = '_';
      }
      return name;
    });

TEST(TerminalScreenWrite, ThatFailsThrowsItsReason) {
  std::string reason;
  {
    StandardStreamsOnPty pty(25, 80, "xterm-256color");
    TerminalScreen screen;
    const int output = dup(STDOUT_FILENO);
    const int read_only = open("/dev/null", O_RDONLY);
    dup2(read_only, STDOUT_FILENO);
    try {
      screen.Show(Water());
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
    screen.Show(Water());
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
