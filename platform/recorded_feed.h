// A recorded game's keys and time of day, fed to the platform in place of
// the host's: each key at the position where it was taken.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/key_journal.h"
#include "platform/replay_file.h"

namespace korvand::platform {

class RecordedFeed final : public KeyFeed {
 public:
  RecordedFeed(const std::vector<RecordedKey>& keys, int seconds)
      : keys_(keys), seconds_(seconds) {}

  std::optional<Key> Take(KeyPosition position) override {
    if (!Has(position))
      return std::nullopt;
    return keys_[next_++].key;
  }
  [[nodiscard]] bool Has(KeyPosition position) const override {
    return next_ < keys_.size() && keys_[next_].position == position;
  }
  // Only the seconds seed a game; the rest of the day is left at midnight.
  [[nodiscard]] Micros TimeOfDay() const override { return seconds_ * kMicrosPerSecond; }

  [[nodiscard]] std::size_t unused() const { return keys_.size() - next_; }

 private:
  const std::vector<RecordedKey>& keys_;
  Micros seconds_;
  std::size_t next_ = 0;
};

// Feeds nothing: the platform takes no key from its host meanwhile.
class EmptyFeed final : public KeyFeed {
 public:
  std::optional<Key> Take(KeyPosition) override { return std::nullopt; }
  [[nodiscard]] bool Has(KeyPosition) const override { return false; }
  [[nodiscard]] Micros TimeOfDay() const override { return 0; }
};

}  // namespace korvand::platform
