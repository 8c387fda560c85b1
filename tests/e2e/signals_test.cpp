// Each ending signal on each screen of the game, sent by kill() or typed
// as the terminal's interrupt and quit keys: the program ends at once
// with 128 plus the signal, and the shell gets back its terminal as it was,
// modes and all, with its prompt and without the game's screen.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/aim_until_explosion.h"
#include "tests/e2e/end_to_end.h"
#include "tests/support/process_stat.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

using test_support::ProcessAlive;
using test_support::RunShell;

enum class Screen { kTitle, kInstructions, kPlay, kExplosion, kGameOver };

struct SignalCase {
  const char* name;
  int signal;
  const char* key;  // typed instead of kill(): the terminal's own interrupt and quit keys
  Screen screen;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalOnScreen : public EndToEnd, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalOnScreen, EndsTheGameAndGivesTheTerminalBack) {
  const SignalCase& c = GetParam();
  // A slow pace for the explosion, so that a hit can be aimed from outside.
  Launch({.arguments = {"--mute", "--fps", c.screen == Screen::kExplosion ? "5" : "10"}});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Shows(ShowsTitle));
  if (c.screen != Screen::kTitle) {
    pane().Keys({"x"});
    ASSERT_TRUE(Shows(ShowsInstructions));
  }
  if (c.screen >= Screen::kPlay) {
    pane().Keys({"Enter"});
    ASSERT_TRUE(Shows(ShowsPlayfield));
  }
  if (c.screen == Screen::kExplosion) {
    ASSERT_TRUE(AimUntilExplosion(pane())) << "no hit to interrupt within the time allowed";
  }
  if (c.screen == Screen::kGameOver) {
    pane().Keys({"F1"});
    ASSERT_TRUE(Shows(ShowsGameOver));
  }
  if (c.key != nullptr) {
    pane().Keys({c.key});
  } else {
    ASSERT_EQ(kill(pid, c.signal), 0);
  }

  ASSERT_TRUE(game().Ended()) << "the game did not end after " << c.name;
  EXPECT_EQ(game().status(), 128 + c.signal);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  EXPECT_FALSE(ProcessAlive(pid));
}

std::vector<SignalCase> AllCases() {
  struct Way {
    const char* name;
    int signal;
    const char* key;
  };
  const Way signals[] = {{"SIGHUP", SIGHUP, nullptr},   {"SIGTERM", SIGTERM, nullptr},
                         {"SIGQUIT", SIGQUIT, nullptr}, {"SIGINT", SIGINT, nullptr},
                         {"CtrlC", SIGINT, "C-c"},      {"CtrlBackslash", SIGQUIT, "C-\\"}};
  const std::pair<const char*, Screen> screens[] = {{"Title", Screen::kTitle},
                                                    {"Instructions", Screen::kInstructions},
                                                    {"Play", Screen::kPlay},
                                                    {"Explosion", Screen::kExplosion},
                                                    {"GameOver", Screen::kGameOver}};
  static std::vector<std::string> names;
  std::vector<SignalCase> cases;
  names.reserve(std::size(signals) * std::size(screens));
  for (const Way& way : signals) {
    for (const auto& [screen_name, screen] : screens) {
      names.push_back(std::string(way.name) + "On" + screen_name);
      cases.push_back({names.back().c_str(), way.signal, way.key, screen});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySignalOnEveryScreen, SignalOnScreen, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every other signal whose default would end the program, sent in play:
// the terminal is given back and the status is what the shell reports for
// a death by that signal; those that dump a core are raised again, so the
// system still keeps a core where it does.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct FatalCase {
  const char* name;
  int signal;
};

void PrintTo(const FatalCase& c, std::ostream* out) {
  *out << c.name;
}

class FatalSignal : public EndToEnd, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalSignal, InPlayGivesTheTerminalBackWithTheSignalsStatus) {
  // No core file from the test itself.
  Launch({.arguments = {"--mute"}, .before = "ulimit -c 0"});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(GoToPlayfield());
  ASSERT_EQ(kill(pid, GetParam().signal), 0);
  ASSERT_TRUE(game().Ended()) << "the game did not end after " << GetParam().name;
  // Built with AddressSanitizer, the program's own handler passes these on
  // to the sanitizer's, which reports and ends it with a status of its own.
  const int signal = GetParam().signal;
  const bool sanitizer_reports =
      kSanitized && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE);
  if (!sanitizer_reports) {
    EXPECT_EQ(game().status(), 128 + signal);
  }
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

std::vector<FatalCase> FatalCases() {
  std::vector<FatalCase> cases = {
      {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},   {"SIGALRM", SIGALRM},  {"SIGVTALRM", SIGVTALRM},
      {"SIGPROF", SIGPROF}, {"SIGIO", SIGIO},       {"SIGPWR", SIGPWR},    {"SIGSTKFLT", SIGSTKFLT},
      {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS},     {"SIGFPE", SIGFPE},    {"SIGILL", SIGILL},
      {"SIGABRT", SIGABRT}, {"SIGSYS", SIGSYS},     {"SIGTRAP", SIGTRAP},  {"SIGXCPU", SIGXCPU},
      {"SIGXFSZ", SIGXFSZ}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}};
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal, ::testing::ValuesIn(FatalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound system that takes its time to close comes after the terminal:
// the samples go to a pipe that nobody reads, so SDL's audio thread waits
// in a write and closing the device waits for it until the pipe is closed.
// The terminal must be the player's again meanwhile.
class SignalWithSoundClosing : public EndToEnd {
 protected:
  void TearDown() override {
    if (reader_ >= 0)
      close(reader_);
  }

  // The screen from before the game is back, and the terminal's modes as
  // the launch script noted them then (stty -g).
  bool ScreenFromBefore() {
    const Picture picture = pane().Capture();
    return picture.Text().find(GameLaunch::kMarker) != std::string::npos &&
           !ShowsAnyOfTheGame(picture);
  }
  static std::string Trimmed(std::string modes) {
    while (!modes.empty() && modes.back() == '\n')
      modes.pop_back();
    return modes;
  }
  bool ModesAsBefore(pid_t pid) {
    const std::string now =
        RunShell("stty -g < /proc/" + std::to_string(pid) + "/fd/0 2>/dev/null").output;
    return !Trimmed(now).empty() && Trimmed(now) == Trimmed(game().ModesBefore());
  }

  int reader_ = -1;
};

TEST_F(SignalWithSoundClosing, GivesTheTerminalBackBeforeTheSoundEnds) {
  OpenPane();
  const std::string samples = (pane().files().path() / "samples.fifo").string();
  ASSERT_EQ(mkfifo(samples.c_str(), 0600), 0);
  reader_ = open(samples.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader_, 0);
  StartGame({.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + samples}});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"F10"});
  // The shot's samples fill the pipe, and the audio thread waits to write more.
  ASSERT_TRUE(Eventually(
      [&] {
        int waiting = 0;
        return ioctl(reader_, FIONREAD, &waiting) == 0 && waiting >= 65536;
      },
      std::chrono::seconds(5)))
      << "the sound never filled the pipe";

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const bool given_back = Eventually([&] { return ScreenFromBefore() && ModesAsBefore(pid); });
  const bool closing_sound = ProcessAlive(pid);
  close(reader_);  // the audio thread's write fails, and its device closes
  reader_ = -1;

  EXPECT_TRUE(given_back) << PaneText();
  EXPECT_TRUE(closing_sound) << "the sound system did not hold the program's end";
  ASSERT_TRUE(game().Ended()) << "the game did not end once the pipe was closed";
  EXPECT_EQ(game().status(), 128 + SIGTERM);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

}  // namespace
}  // namespace korvand::e2e
