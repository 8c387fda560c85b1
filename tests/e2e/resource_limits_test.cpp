// Starts under resource limits that leave the program too little: it says
// in one line what ran out and ends with status 1, the terminal as it was;
// where only sound cannot be had, it plays silently.
#include <string>
#include <vector>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text = "standard error:\n";
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

struct Limit {
  const char* name;
  const char* nofile;  // prlimit's --nofile, for the game alone
};

class TooFewFileDescriptors : public EndToEnd, public ::testing::WithParamInterface<Limit> {};

// Five: no room for the signal pipe; six: none to read the terminal's
// description with.
TEST_P(TooFewFileDescriptors, SayWhatRanOutAndEndWithStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime checks memory through a pipe of its own: with
  // no descriptor left it takes a sound object for a broken one.
  GTEST_SKIP() << "a program built with the sanitizers needs descriptors of its own";
#endif
  if (!Have("prlimit"))
    GTEST_SKIP() << "prlimit (util-linux) is not installed";
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' vptr check reads memory through a pipe of its own: with
  // no descriptor left for it, it reports a fault that is not there.
  if (std::string(GetParam().nofile) == "6")
    GTEST_SKIP() << "the sanitizers need descriptors of their own past the signal pipe";
#endif
  Launch({.arguments = {"--mute"},
          .wrapper = {"prlimit", std::string("--nofile=") + GetParam().nofile, "--"}});
  ASSERT_TRUE(game().Ended()) << PaneText();
  EXPECT_EQ(game().status(), 1);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  const std::vector<std::string> said = game().StandardErrorLines();
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  EXPECT_TRUE(said[0].starts_with("korvand: ")) << said[0];
  EXPECT_NE(said[0].find("Too many open files"), std::string::npos) << said[0];
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

INSTANTIATE_TEST_SUITE_P(Limits, TooFewFileDescriptors,
                         ::testing::Values(Limit{"Five", "5"}, Limit{"Six", "6"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten megabytes of address space: no stack for a sound thread, nor room
// for SDL; the game itself fits.
TEST_F(EndToEnd, LittleMemoryLeavesTheGameSilentAndPlaying) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a program built with AddressSanitizer cannot start in ten megabytes";
#endif
  if (!Have("prlimit"))
    GTEST_SKIP() << "prlimit (util-linux) is not installed";
  Launch({.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"},
          .wrapper = {"prlimit", "--as=10000000", "--"}});
  ASSERT_TRUE(GoToPlayfield()) << Joined(game().StandardErrorLines()) << PaneText();
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) == 58; })) << PaneText();
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  const std::vector<std::string> said = game().StandardErrorLines();
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  EXPECT_TRUE(said[0].starts_with("korvand: sound unavailable:")) << said[0];
}

// Not a limit but the same shape: what is missing is said in words.
TEST_F(EndToEnd, WithoutTermItSaysSoAndEndsWithStatus1) {
  Launch({.arguments = {"--mute"}, .environment = {"TERM="}});
  ASSERT_TRUE(game().Ended()) << PaneText();
  EXPECT_EQ(game().status(), 1);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_EQ(
      game().StandardErrorLines(),
      std::vector<std::string>{"korvand: TERM is not set, so the terminal's type is not known"});
}

}  // namespace
}  // namespace korvand::e2e
