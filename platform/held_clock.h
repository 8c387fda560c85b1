// A clock that leaves out the time it was held: the readings of another
// clock, less every hold so far, so that every deadline on it moves with a
// hold and a pace goes on without a burst. Holds may nest (a suspend while
// the terminal is too small); it stands still from the first Hold to the
// last Release. Plain arithmetic: the caller reads the other clock.
#pragma once

#include "platform/time.h"

namespace korvand::platform {

class HeldClock {
 public:
  // This clock's time when the other clock reads `other`.
  [[nodiscard]] Micros Read(Micros other) const {
    return (holds_ > 0 ? held_since_ : other) - left_out_;
  }
  // The other clock's time when this one reads `time`, for a deadline
  // handed to what keeps the other clock.
  [[nodiscard]] Micros Other(Micros time) const { return time + left_out_; }

  // Each says whether it was the outermost, for what else must stop and
  // start with the clock. A Release with no hold does nothing.
  [[nodiscard]] bool Hold(Micros other) {
    if (holds_++ > 0)
      return false;
    held_since_ = other;
    return true;
  }
  [[nodiscard]] bool Release(Micros other) {
    if (holds_ == 0 || --holds_ > 0)
      return false;
    left_out_ += other - held_since_;
    return true;
  }

  [[nodiscard]] bool held() const { return holds_ > 0; }
  // All the holds that have ended so far.
  [[nodiscard]] Micros left_out() const { return left_out_; }

 private:
  int holds_ = 0;
  Micros held_since_ = 0;  // the other clock when the outermost hold began
  Micros left_out_ = 0;
};

}  // namespace korvand::platform
