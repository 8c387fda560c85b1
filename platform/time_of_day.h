// The time of day as the clock shows it.
#pragma once

#include <string>

#include "platform/time.h"

namespace korvand::platform {

// "hh:mm:ss" of a time of day, seconds rounded half up, wrapped at midnight.
[[nodiscard]] std::string TimeOfDayText(Micros time_of_day);

}  // namespace korvand::platform
