#include "platform/sound_queue.h"

#include <algorithm>

namespace korvand::platform {

Micros SoundQueue::End() {
  const Micros now = host_.Now();
  PruneFinished(now);
  return std::max(now, end_);
}

void SoundQueue::Sound(int frequency, long units) {
  const Micros start = End();
  if (units <= 0) {
    return;
  }
  const Tone tone{start, units * kMicrosPerSoundUnit, frequency};
  host_.SoundPlay(tone);
  schedule_.push_back(tone);
  end_ = start + tone.length;
}

void SoundQueue::Silence(long units) {
  end_ = End() + std::max(0L, units) * kMicrosPerSoundUnit;
}

void SoundQueue::Stop() {
  host_.SoundStop();
  schedule_.clear();
  end_ = host_.Now();
}

void SoundQueue::PruneFinished(Micros now) {
  while (!schedule_.empty() && schedule_.front().start + schedule_.front().length <= now) {
    schedule_.pop_front();
  }
}

}  // namespace korvand::platform
