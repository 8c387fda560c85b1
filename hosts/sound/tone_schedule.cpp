/*
 * A ring indexed by two counts that only grow: Append raises one, Pop and TakeStop the other, and
 * a count modulo the capacity gives the slot. Each release store of a count publishes the slot
 * work done before it to the other thread's acquire load. Clear leaves the ring alone and only
 * posts a bound, which the reader applies in TakeStop, so a stop should be taken before Front is
 * asked.
 */
#include "hosts/sound/tone_schedule.h"

namespace korvand::hosts {

bool ToneSchedule::Append(const platform::Tone& tone) {
  const std::uint64_t appended = appended_.load(std::memory_order_relaxed);
  // With 1030 appended and 6 taken the ring is full: slot 1030 % 1024 = 6 still holds the oldest
  // tone not taken.
  if (appended - taken_.load(std::memory_order_acquire) >= kCapacity) {
    return false;
  }
  ring_[appended % kCapacity] = tone;
  appended_.store(appended + 1, std::memory_order_release);
  return true;
}

void ToneSchedule::Clear(platform::Micros at) {
  const std::uint64_t stops = stops_.load(std::memory_order_relaxed);
  stops_.store(stops + 1, std::memory_order_relaxed);
  // Release: a reader that sees either new value also sees the odd count.
  stop_at_.store(at, std::memory_order_release);
  void_below_.store(appended_.load(std::memory_order_relaxed), std::memory_order_release);
  stops_.store(stops + 2, std::memory_order_release);
}

std::optional<platform::Micros> ToneSchedule::TakeStop() {
  const std::uint64_t stops = stops_.load(std::memory_order_acquire);
  if (stops == stops_seen_ || stops % 2 != 0) {
    return std::nullopt;
  }
  const platform::Micros at = stop_at_.load(std::memory_order_acquire);
  const std::uint64_t void_below = void_below_.load(std::memory_order_acquire);
  // An unchanged even count proves that the time and the bound belong to the same Clear.
  if (stops_.load(std::memory_order_relaxed) != stops) {
    return std::nullopt;  // a Clear came between
  }
  stops_seen_ = stops;
  // Skipping the void tones frees their slots for the writer at once.
  if (taken_.load(std::memory_order_relaxed) < void_below) {
    taken_.store(void_below, std::memory_order_release);
  }
  return at;
}

const platform::Tone* ToneSchedule::Front() const {
  const std::uint64_t taken = taken_.load(std::memory_order_relaxed);
  if (taken == appended_.load(std::memory_order_acquire)) {
    return nullptr;
  }
  return &ring_[taken % kCapacity];
}

void ToneSchedule::Pop() {
  // Needs a tone from Front. The writer may overwrite that slot from here on, so copy what is
  // needed first.
  taken_.store(taken_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace korvand::hosts
