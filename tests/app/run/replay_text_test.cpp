// A replay's text as the terminal and the page both hand it over: held to
// one limit, so neither can be made to read a text without bound.
#include "app/run/replay_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/replay_limits.h"

namespace korvand::run {
namespace {

TEST(ReplayText, ATextLargerThanAnyReplayIsRefusedAsTooLarge) {
  const std::string header = "korvand-replay 1\n";
  std::string text = header + std::string(platform::kLargestReplay - header.size(), '\n');
  EXPECT_EQ(ReadReplayText(text, "big.replay").problem.find("too large"), std::string::npos)
      << "a text at the limit is read as a replay";
  text += '\n';
  const ReplayText read = ReadReplayText(text, "big.replay");
  EXPECT_FALSE(read.replay);
  EXPECT_EQ(read.problem, "big.replay is too large for a replay (more than 64 MiB)");
}

}  // namespace
}  // namespace korvand::run
