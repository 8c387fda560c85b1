// Each ending signal on each screen of the game, sent by kill() or typed
// as the terminal's interrupt and quit keys: the program ends at once
// with 128 plus the signal, and the shell gets back its terminal as it was,
// modes and all, with its prompt and without the game's screen.
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/aim_until_explosion.h"
#include "tests/e2e/end_to_end.h"
#include "tests/support/process_stat.h"

namespace korvand::e2e {
namespace {

using test_support::ProcessAlive;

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

}  // namespace
}  // namespace korvand::e2e
