/*
 * Reads the system's monotonic clock and its local time of day, both in whole microseconds.
 */
#include "hosts/real/host_clock.h"

#include <ctime>

namespace korvand::hosts {

using platform::kMicrosPerSecond;
using platform::Micros;

namespace {
Micros Read(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<Micros>(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000;
}
}  // namespace

Micros SystemMonotonic() {
  return Read(CLOCK_MONOTONIC);
}

// Starts again from 0 at local midnight and jumps when the system time is set, so no deadline can
// rest on it.
Micros SystemTimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const Micros seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return seconds * kMicrosPerSecond + ts.tv_nsec / 1000;
}

}  // namespace korvand::hosts
