// The clocks: the time-of-day text and the frame pace.
#pragma once

#include <string>

#include "platform/time.h"

namespace korvand::platform {

// "hh:mm:ss" of a time of day, seconds rounded half up, wrapped at midnight.
std::string TimeOfDayText(Micros time_of_day);

// Frames at a steady rate: a frame is due one period after the previous
// one began; one that began late is followed at once, without catching up.
class FramePacer {
 public:
  explicit FramePacer(int frames_per_second)
      : period_(frames_per_second > 0 ? kMicrosPerSecond / frames_per_second : 0) {}

  bool paced() const { return period_ > 0; }
  // When the next frame may begin; only meaningful once a frame has begun.
  Micros NextDeadline() const { return last_start_ + period_; }
  // Whether a frame begins at `now` without waiting.
  bool DueAt(Micros now) const { return !started_ || now >= NextDeadline(); }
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
