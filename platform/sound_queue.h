// The sound queue: a schedule of tones on the host's clock that plays
// beside the game. Its end is where the next sound starts.
#pragma once

#include <deque>

#include "platform/host.h"

namespace korvand::platform {

class SoundQueue {
 public:
  explicit SoundQueue(Host& host) : host_(host) {}

  // When everything queued so far has played (never before now).
  Micros End();
  // Queues a tone of `units` of 1/400 s after everything queued.
  void Sound(int frequency, long units);
  // Queues a silence after everything queued.
  void Silence(long units);
  // Silences at once and forgets every scheduled tone.
  void Stop();

  const std::deque<Tone>& schedule() const { return schedule_; }

 private:
  void PruneFinished(Micros now);

  Host& host_;
  std::deque<Tone> schedule_;
  Micros end_ = 0;
};

}  // namespace korvand::platform
