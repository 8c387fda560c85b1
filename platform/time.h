// Time on the host's clocks, in whole microseconds.
#pragma once

#include <cstdint>
#include <limits>

namespace korvand::platform {

using Micros = std::int64_t;

// A deadline that never comes: a wait for a key alone.
inline constexpr Micros kForever = std::numeric_limits<Micros>::max();

inline constexpr Micros kMicrosPerSecond = 1'000'000;

// The sound queue counts in units of 1/400 s.
inline constexpr Micros kMicrosPerSoundUnit = 2'500;

}  // namespace korvand::platform
