// A test of the real program in a shell pane; skipped where tmux or the
// program is missing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/shell_pane.h"

namespace korvand::faults {

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("tmux"))
      GTEST_SKIP() << "tmux is not installed";
    if (KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  }

  // What the pane shows, for a failure's message.
  std::string Picture() const {
    std::string text = "\n--- the pane ---\n";
    for (const std::string& row : pane.Capture())
      text += row + "\n";
    return text + "---";
  }

  // Fires whenever a torpedo from the sight's start column would meet the
  // ship, until a capture shows an explosion: then returns at once, so the
  // caller acts while it is still on the screen.
  bool AimUntilExplosion();

  ShellPane pane;
};

}  // namespace korvand::faults
