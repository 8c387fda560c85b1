// The time of day as ClockTimeString gives it.
#include <gtest/gtest.h>

#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

constexpr Micros kSecond = kMicrosPerSecond;

// Hours and minutes are folded into seconds before scaling: 10:15:07 is 36907 seconds. `micros`
// adds the fraction that the rounding cases need.
Micros At(int h, int m, int s, Micros micros = 0) {
  return ((Micros{h} * 60 + m) * 60 + s) * kSecond + micros;
}

// Half a second rounds up, and the carry runs through minutes and hours, so half a second before
// midnight gives 00:00:00, not 24:00:00.
TEST(ClockTimeStringTest, RoundsToWholeSecondsAndWrapsAtMidnight) {
  const struct {
    Micros time_of_day;
    const char* text;
  } cases[] = {
      {At(10, 15, 7), "10:15:07"},           {At(10, 15, 7, 499'999), "10:15:07"},
      {At(10, 15, 7, 500'000), "10:15:08"},  {At(9, 59, 59, 600'000), "10:00:00"},
      {At(23, 59, 59, 500'000), "00:00:00"}, {At(0, 0, 0), "00:00:00"},
  };
  for (const auto& c : cases) {
    hosts::ScriptedHost host(c.time_of_day);
    Platform platform(host);
    EXPECT_EQ(platform.ClockTimeString(), c.text);
  }
}

}  // namespace
}  // namespace korvand::platform::testing
