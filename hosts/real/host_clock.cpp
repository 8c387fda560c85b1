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

Micros SystemTimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const Micros seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return seconds * kMicrosPerSecond + ts.tv_nsec / 1000;
}

Micros HostClock::Now() const {
  std::lock_guard lock(mutex_);
  const Micros system = holds_ > 0 ? held_since_ : SystemMonotonic();
  return system - held_total_;
}

void HostClock::BeginHold() {
  std::lock_guard lock(mutex_);
  if (holds_++ == 0)
    held_since_ = SystemMonotonic();
}

void HostClock::EndHold() {
  std::lock_guard lock(mutex_);
  if (holds_ == 0)
    return;
  if (--holds_ == 0)
    held_total_ += SystemMonotonic() - held_since_;
}

bool HostClock::held() const {
  std::lock_guard lock(mutex_);
  return holds_ > 0;
}

}  // namespace korvand::hosts
