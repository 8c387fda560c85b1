// One short game under Valgrind's memcheck: the title, the instructions, a
// few frames with a torpedo, F1 and n. Any error, or a block lost for good
// or possibly, fails the run. The sound goes through SDL's dummy driver, so
// the audio thread runs as with a device, without a sound library's own
// caches in the count.
#include <string>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

using std::chrono::seconds;

using Memcheck = EndToEnd;

TEST_F(Memcheck, AShortGameRunsCleanUnderMemcheck) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memcheck cannot run a program built with AddressSanitizer";
#endif
  if (!Have("valgrind")) {
    GTEST_SKIP() << "valgrind is not installed: `make deps` (scripts/ensure-packages.sh) "
                    "installs it, as does `apt-get install valgrind`";
  }
  // The log lands in the pane's directory, where the game runs.
  Launch({.environment = {"SDL_AUDIODRIVER=dummy"},
          .wrapper = {"valgrind", "--error-exitcode=99", "--leak-check=full",
                      "--log-file=memcheck.log"}});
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

}  // namespace
}  // namespace korvand::e2e
