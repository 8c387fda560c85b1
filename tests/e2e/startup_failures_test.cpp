// Calls the program cannot do without, made to fail by a preloaded fixture
// (KORVAND_FAIL names the call): the program says what failed in one line on
// standard error, ends with status 1 and leaves the terminal's modes as they
// were. Without a sound thread it plays on, silent, at its usual pace.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::FailCallsLibrary;

// Standard error's lines, for a failure's message.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text = "standard error:\n";
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

class CallFailure : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (IsSkipped())
      return;
    if (FailCallsLibrary().empty())
      GTEST_SKIP() << "KORVAND_FAIL_CALLS does not name the library that makes calls fail";
  }

  // The environment that makes `call` fail, after `after` good ones when given.
  // A program built with AddressSanitizer wants its runtime loaded first; a
  // fixture loaded before it does no harm, so it is told not to mind.
  static std::vector<std::string> Failing(const std::string& call, const char* after = nullptr) {
    std::vector<std::string> environment = {"LD_PRELOAD=" + FailCallsLibrary(),
                                            "KORVAND_FAIL=" + call,
                                            "ASAN_OPTIONS=verify_asan_link_order=0"};
    if (after != nullptr)
      environment.push_back(std::string("KORVAND_FAIL_AFTER=") + after);
    return environment;
  }
};

struct Failure {
  const char* name;
  const char* call;   // KORVAND_FAIL
  const char* after;  // KORVAND_FAIL_AFTER, or nullptr
  // The failure comes only once the game is in play: the test plays up to it.
  bool in_play;
  // The terminal could still be written to, so the screen from before is back.
  bool screen_back;
};

void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.name;
}

class FailedCall : public CallFailure, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedCall, EndsWithStatus1AndOneLineAndTheModesAsBefore) {
  const Failure& failure = GetParam();
  Launch({.arguments = {"--mute"}, .environment = Failing(failure.call, failure.after)});
  if (failure.in_play) {
    ASSERT_TRUE(GoToPlayfield()) << "the failure came before play" << PaneText();
  }
  // Nothing more is typed: the program ends by itself.
  ASSERT_TRUE(game().Ended()) << PaneText();
  EXPECT_EQ(game().status(), 1);
  const std::vector<std::string> said = game().StandardErrorLines();
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  EXPECT_TRUE(said[0].starts_with("korvand: ")) << said[0];
  EXPECT_GT(said[0].size(), std::string("korvand: ").size()) << said[0];
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  if (failure.screen_back) {
    EXPECT_TRUE(BackAtPrompt()) << PaneText();
    EXPECT_TRUE(pane().Capture().Contains(GameLaunch::kMarker)) << PaneText();
  }
}

// The title takes three writes and the instructions one; play about ten a
// second, so the thirtieth write fails some two seconds into play.
INSTANTIATE_TEST_SUITE_P(Calls, FailedCall,
                         ::testing::Values(Failure{"SignalPipe", "pipe2", nullptr, false, true},
                                           Failure{"Terminal", "newterm", nullptr, false, true},
                                           Failure{"WriteInPlay", "write", "30", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clock's value and the moment it was first seen, at each change, until
// `count` changes have been seen or a while has passed.
std::vector<std::pair<int, Clock::time_point>> ClockChanges(TmuxPane& pane, std::size_t count) {
  std::vector<std::pair<int, Clock::time_point>> changes;
  int shown = ClockValue(pane.Capture());
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  while (changes.size() < count && Clock::now() < give_up) {
    const int clock = ClockValue(pane.Capture());
    if (clock >= 0 && clock != shown) {
      changes.emplace_back(clock, Clock::now());
      shown = clock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return changes;
}

TEST_F(CallFailure, WithoutASoundThreadTheGamePlaysSilentlyAtItsPace) {
  // Sound is wanted, from a real driver, so a thread for it is wanted too.
  std::vector<std::string> environment = Failing("pthread_create");
  environment.insert(environment.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
  Launch({.environment = environment});
  ASSERT_TRUE(GoToPlayfield()) << "status " << game().status() << ", "
                               << Joined(game().StandardErrorLines()) << PaneText();
  // Thirty frames: three seconds at the game's ten frames a second.
  const auto changes = ClockChanges(pane(), 4);
  ASSERT_EQ(changes.size(), 4u) << "the clock stopped" << PaneText();
  EXPECT_EQ(changes[0].first - changes[3].first, 3);
  const double seconds =
      std::chrono::duration<double>(changes[3].second - changes[0].second).count();
  // Never faster than its pace (a busy machine may only make it slower).
  EXPECT_GE(seconds, 2.7) << "thirty frames took " << seconds << " s";
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  const std::vector<std::string> said = game().StandardErrorLines();
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  EXPECT_TRUE(said[0].starts_with("korvand: sound unavailable:")) << said[0];
}

}  // namespace
}  // namespace korvand::e2e
