// The sound queue: a schedule of tones on the host's clock that plays
// beside the game. The host keeps the tones; the queue keeps only where
// they end, which is where the next sound starts.
#pragma once

#include <optional>

#include "platform/host.h"

namespace korvand::platform {

class SoundQueue {
 public:
  explicit SoundQueue(Host& host) : host_(host) {}

  // When everything queued so far has played (never before now).
  [[nodiscard]] Micros End();
  // Queues a tone of `units` of 1/400 s after everything queued; gives the
  // tone handed to the host, if it lasts at all.
  std::optional<Tone> Sound(int frequency, long units);
  // Queues a silence after everything queued.
  void Silence(long units);
  // Silences at once and forgets every scheduled tone.
  void Stop();

 private:
  Host& host_;
  Micros end_ = 0;
};

}  // namespace korvand::platform
