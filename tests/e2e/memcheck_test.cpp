// One short game under Valgrind's memcheck: the title, the instructions, a
// few frames with a torpedo, F1 and n. Any error, or a block lost for good
// or possibly, fails the run. It runs twice: the sound through SDL's dummy
// driver, where the audio thread runs as with a device without a sound
// library's own caches in the count, and on the path a player's sound
// takes (SDL choosing its driver, down to ALSA where there is no sound
// server or device), where the leaks that are the sound libraries' own are
// suppressed, each for the reason its suppression gives.
#include <string>
#include <vector>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

using std::chrono::seconds;

struct SoundPath {
  const char* name;
  std::vector<std::string> environment;
};

class Memcheck : public EndToEnd, public ::testing::WithParamInterface<SoundPath> {};

TEST_P(Memcheck, AShortGameRunsCleanUnderMemcheck) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memcheck cannot run a program built with AddressSanitizer";
#endif
  if (!Have("valgrind")) {
    GTEST_SKIP() << "valgrind is not installed: `make deps` (scripts/ensure-packages.sh) "
                    "installs it, as does `apt-get install valgrind`";
  }
  // The log lands in the pane's directory, where the game runs. The sound
  // libraries are unloaded before the leak check: their debug information
  // is kept, so that the suppressions name their functions.
  Launch({.environment = GetParam().environment,
          .wrapper = {"valgrind", "--error-exitcode=99", "--leak-check=full",
                      "--suppressions=" + std::string(KORVAND_SOURCE_DIR) +
                          "/tests/e2e/sound_libraries.supp",
                      "--keep-debuginfo=yes", "--log-file=memcheck.log"}});
  ASSERT_TRUE(Shows(ShowsTitle, seconds(60))) << PaneText();
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions, seconds(30)));
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield, seconds(30)));
  pane().Keys({"F10"});
  // A few frames: the clock has gone down twice.
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) == 58; }, seconds(30)))
      << PaneText();
  pane().Keys({"F1"});
  ASSERT_TRUE(Shows(ShowsGameOver, seconds(30)));
  pane().Keys({"n", "Enter"});
  ASSERT_TRUE(game().Ended(seconds(60)));
  const std::string report = pane().files().Read("memcheck.log");
  EXPECT_EQ(game().status(), 0) << report;
  EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
  const bool all_freed = report.find("no leaks are possible") != std::string::npos;
  EXPECT_TRUE(all_freed || report.find("definitely lost: 0 bytes") != std::string::npos) << report;
  EXPECT_TRUE(all_freed || report.find("possibly lost: 0 bytes") != std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Sound, Memcheck,
                         ::testing::Values(SoundPath{"DummyDriver", {"SDL_AUDIODRIVER=dummy"}},
                                           SoundPath{"AsAPlayersSoundGoes", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e
