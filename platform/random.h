// The random numbers: a 24-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace korvand::platform {

class RandomGenerator {
 public:
  static constexpr std::uint32_t kStartState = 327680;

  // The next value in [0, 1).
  [[nodiscard]] float Next();
  // The seed's middle bytes become bits 8 to 23 of the state.
  void Seed(double seed);

  [[nodiscard]] std::uint32_t state() const { return state_; }
  // Only the generator's 24 bits are kept.
  void Restore(std::uint32_t state) { state_ = state & 0xFFFFFF; }

 private:
  std::uint32_t state_ = kStartState;
};

}  // namespace korvand::platform
