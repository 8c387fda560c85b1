// One entry of the sound schedule: a square wave from `start` for `length`.
#pragma once

#include "platform/time.h"

namespace korvand::platform {

struct Tone {
  Micros start = 0;  // on the host's monotonic clock
  Micros length = 0;
  int frequency = 0;  // Hz, 37 to 32767
  friend constexpr bool operator==(const Tone&, const Tone&) = default;
};

}  // namespace korvand::platform
