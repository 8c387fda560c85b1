// The real host's clocks. The monotonic clock leaves out the time the game
// was held (suspended, or the terminal too small), so every deadline moves
// with it and the frame pace goes on without a burst. Only the game's own
// thread reads it: the sound output keeps its own offset for its callback.
#pragma once

#include "platform/time.h"

namespace korvand::hosts {

// CLOCK_MONOTONIC, all of it.
platform::Micros SystemMonotonic();
// Local time since midnight.
platform::Micros SystemTimeOfDay();

class HostClock {
 public:
  platform::Micros Now() const;

  // Holds may nest (a suspend while the terminal is too small); the clock
  // stands still from the first Begin to the last End. Each says whether it
  // was the outermost, for what else must stop and start with the clock.
  [[nodiscard]] bool BeginHold();
  [[nodiscard]] bool EndHold();

 private:
  int holds_ = 0;
  platform::Micros held_since_ = 0;  // system time when the outermost hold began
  platform::Micros held_total_ = 0;  // system time left out so far
};

}  // namespace korvand::hosts
