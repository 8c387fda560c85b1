// One short game under Valgrind's memcheck: the title, the instructions, a
// few frames with a torpedo, F1 and n. Any error, or a block lost for good
// or possibly, fails the run. The sound goes through SDL's dummy driver, so
// the audio thread runs as with a device, without a sound library's own
// caches in the count.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/fault_fixture.h"

namespace korvand::faults {
namespace {

using std::chrono::seconds;

TEST_F(FaultTest, AShortGameRunsCleanUnderMemcheck) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memcheck cannot run a program built with AddressSanitizer";
#endif
  if (!Have("valgrind"))
    GTEST_SKIP() << "valgrind is not installed";
  const std::string log = (pane.dir() / "memcheck.log").string();
  pane.StartGame({}, "export SDL_AUDIODRIVER=dummy",
                 "valgrind --error-exitcode=99 --leak-check=full --log-file=" + log);
  ASSERT_TRUE(Eventually([&] { return ShowsTitle(pane.Capture()); }, seconds(60))) << Picture();
  pane.Keys({"x"});
  ASSERT_TRUE(Eventually([&] { return ShowsInstructions(pane.Capture()); }, seconds(30)));
  pane.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] { return ShowsPlay(pane.Capture()); }, seconds(30)));
  pane.Keys({"F10"});
  // A few frames: the clock has gone down twice.
  ASSERT_TRUE(Eventually([&] { return ClockShown(pane.Capture()) == 58; }, seconds(30)))
      << Picture();
  pane.Keys({"F1"});
  ASSERT_TRUE(Eventually([&] { return ShowsGameOver(pane.Capture()); }, seconds(30)));
  pane.Keys({"n", "Enter"});
  ASSERT_TRUE(Eventually([&] { return pane.GameStatus() >= 0; }, seconds(60)));
  std::ifstream file(log);
  std::stringstream report;
  report << file.rdbuf();
  EXPECT_EQ(pane.GameStatus(), 0) << report.str();
  EXPECT_NE(report.str().find("ERROR SUMMARY: 0 errors"), std::string::npos) << report.str();
  const bool all_freed = report.str().find("no leaks are possible") != std::string::npos;
  EXPECT_TRUE(all_freed || report.str().find("definitely lost: 0 bytes") != std::string::npos)
      << report.str();
  EXPECT_TRUE(all_freed || report.str().find("possibly lost: 0 bytes") != std::string::npos)
      << report.str();
}

}  // namespace
}  // namespace korvand::faults
