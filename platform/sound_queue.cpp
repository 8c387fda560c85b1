/*
 * Lays sounds end to end on the host's clock, starting from now when the earlier ones have run
 * out.
 */
#include "platform/sound_queue.h"

#include <algorithm>

namespace korvand::platform {

Micros SoundQueue::End() {
  return std::max(host_.Now(), end_);
}

std::optional<Tone> SoundQueue::Sound(int frequency, long units) {
  const Micros start = End();
  if (units <= 0) {
    return std::nullopt;
  }
  // 400 units last 400 * 2500 = 1,000,000 microseconds.
  const Tone tone{start, units * kMicrosPerSoundUnit, frequency};
  host_.SoundPlay(tone);
  end_ = start + tone.length;
  return tone;
}

void SoundQueue::Silence(long units) {
  end_ = End() + std::max(0L, units) * kMicrosPerSoundUnit;
}

void SoundQueue::Stop() {
  host_.SoundStop();
  // Without this the next sound would wait for tones already dropped.
  end_ = host_.Now();
}

}  // namespace korvand::platform
