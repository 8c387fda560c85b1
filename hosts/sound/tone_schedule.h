// The hand-over of tones from the game thread to the audio callback: a
// fixed ring with one writer and one reader and no locks, so neither side
// ever waits for the other and the callback never allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/time.h"
#include "platform/tone.h"

namespace korvand::hosts {

class ToneSchedule {
 public:
  // Far more than the game ever has queued (a jingle is nine notes).
  static constexpr std::size_t kCapacity = 1024;

  // Game thread.
  // Appends a tone after the ones already given; false (and the tone is
  // dropped) when the ring is full: the callback has stopped taking tones.
  [[nodiscard]] bool Append(const platform::Tone& tone);
  // Voids every tone appended so far: sound stops at host time `at`. Tones
  // appended afterwards play as usual.
  void Clear(platform::Micros at);

  // Audio callback.
  // The time of a Clear not yet taken, after which the voided tones are
  // gone. A Clear caught half-written is taken at the next call.
  [[nodiscard]] std::optional<platform::Micros> TakeStop();
  // The earliest tone not yet taken, or nullptr; stays valid until Pop.
  [[nodiscard]] const platform::Tone* Front() const;
  void Pop();

 private:
  std::array<platform::Tone, kCapacity> ring_{};
  std::atomic<std::uint64_t> appended_{0};  // written by the game thread only
  std::atomic<std::uint64_t> taken_{0};     // written by the callback only
  // The latest stop: tones numbered below `void_below_` are void from
  // `stop_at_`. Odd while Clear writes them, so the callback never takes
  // one Clear's bound with another's time.
  std::atomic<std::uint64_t> stops_{0};
  std::atomic<std::uint64_t> void_below_{0};
  std::atomic<platform::Micros> stop_at_{0};
  std::uint64_t stops_seen_ = 0;  // the callback's own
};

}  // namespace korvand::hosts
