// The real host's clocks. The monotonic clock leaves out the time the game
// was held (suspended, or the terminal too small), so every deadline moves
// with it and the frame pace goes on without a burst. Only the game's own
// thread reads it: the sound output keeps its own offset for its callback.
#pragma once

#include "platform/held_clock.h"
#include "platform/time.h"

namespace korvand::hosts {

// CLOCK_MONOTONIC, all of it.
platform::Micros SystemMonotonic();
// Local time since midnight.
platform::Micros SystemTimeOfDay();

// The system's monotonic clock, held as platform::HeldClock holds.
class HostClock {
 public:
  platform::Micros Now() const { return clock_.Read(SystemMonotonic()); }
  [[nodiscard]] bool BeginHold() { return clock_.Hold(SystemMonotonic()); }
  [[nodiscard]] bool EndHold() { return clock_.Release(SystemMonotonic()); }

 private:
  platform::HeldClock clock_;
};

}  // namespace korvand::hosts
