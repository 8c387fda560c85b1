/*
 * Rounds a time of day to whole seconds and splits them into clock digits.
 */
#include "platform/time_of_day.h"

#include <cstdio>

namespace korvand::platform {

std::string TimeOfDayText(Micros time_of_day) {
  constexpr Micros kSecondsPerDay = 24 * 60 * 60;
  // Rounds before wrapping: 23:59:59.6 becomes 86400 and then 0, so it shows 00:00:00 and not
  // 24:00:00.
  const Micros seconds = ((time_of_day + kMicrosPerSecond / 2) / kMicrosPerSecond) % kSecondsPerDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace korvand::platform
