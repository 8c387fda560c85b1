// The frame pace: frames at a steady rate on the host's clock.
#pragma once

#include "platform/time.h"

namespace korvand::platform {

// A frame is due one period after the previous one began; one that began
// late is followed at once, without catching up.
class FramePacer {
 public:
  explicit FramePacer(int frames_per_second)
      : period_(frames_per_second > 0 ? kMicrosPerSecond / frames_per_second : 0) {}

  [[nodiscard]] bool paced() const { return period_ > 0; }
  // When the next frame may begin; only meaningful once a frame has begun.
  [[nodiscard]] Micros NextDeadline() const { return last_start_ + period_; }
  // Whether a frame begins at `now` without waiting.
  [[nodiscard]] bool DueAt(Micros now) const { return !started_ || now >= NextDeadline(); }
  void BeginAt(Micros start) {
    started_ = true;
    last_start_ = start;
  }

 private:
  Micros period_;
  Micros last_start_ = 0;
  bool started_ = false;
};

}  // namespace korvand::platform
