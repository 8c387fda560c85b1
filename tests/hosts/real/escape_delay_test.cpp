/*
 * Sets ESCDELAY to one value per case, or removes it, and compares the delay read from the
 * environment with the expected microseconds.
 */
#include "hosts/real/escape_delay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace korvand::hosts {
namespace {

struct Case {
  std::optional<std::string> escdelay;  // nothing: unset
  platform::Micros delay;
};

class EscapeDelay : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { unsetenv("ESCDELAY"); }
};

TEST_P(EscapeDelay, ComesFromEscdelayInMillisecondsOrIsTheDefault) {
  if (GetParam().escdelay)
    setenv("ESCDELAY", GetParam().escdelay->c_str(), 1);
  else
    unsetenv("ESCDELAY");
  EXPECT_EQ(EscapeDelayFromEnvironment(), GetParam().delay);
}

// Milliseconds become microseconds, so "250" gives 250'000. Of these values 10000 is the largest
// accepted; 10001, a negative number, empty text, a trailing unit or a leading space gives
// 100'000, as when unset.
INSTANTIATE_TEST_SUITE_P(Values, EscapeDelay,
                         ::testing::Values(Case{std::nullopt, 100'000}, Case{"250", 250'000},
                                           Case{"0", 0}, Case{"10000", 10'000'000},
                                           Case{"10001", 100'000}, Case{"-5", 100'000},
                                           Case{"", 100'000}, Case{"50ms", 100'000},
                                           Case{" 50", 100'000}));

}  // namespace
}  // namespace korvand::hosts
