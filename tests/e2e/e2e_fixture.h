// The base of the end-to-end tests: they need tmux and the built program.
#pragma once

#include <gtest/gtest.h>

#include "tests/e2e/korvand_in_tmux.h"
#include "tests/e2e/tmux_pane.h"

namespace korvand::e2e {

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
    if (!TmuxAvailable())
      GTEST_SKIP() << "tmux is not installed";
  }
};

// Ends a game from its playfield with F1 and the answer n.
inline void QuitFromPlayfield(KorvandRun& run) {
  TmuxPane& pane = run.pane();
  pane.Keys({"F1"});
  ASSERT_TRUE(Eventually([&] { return ShowsGameOver(pane.Capture()); }));
  pane.Keys({"n", "Enter"});
  ASSERT_TRUE(run.Ended());
}

}  // namespace korvand::e2e
