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

 private:
  std::uint32_t state_ = kStartState;
};

}  // namespace korvand::platform
