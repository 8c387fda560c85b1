#include "platform/random.h"

#include <bit>
#include <cstring>

namespace korvand::platform {

namespace {
constexpr std::uint64_t kMultiplier = 0xFD43FD;  // 16598013
constexpr std::uint64_t kIncrement = 0xC39EC3;   // 12820163
constexpr std::uint32_t kStateMask = 0xFFFFFF;
constexpr float kStateRange = 16777216.0f;  // 2^24

// The double's bytes as one integer; a copy where the library has no
// std::bit_cast yet (the browser build's).
std::uint64_t BitsOf(double value) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<std::uint64_t>(value);
#else
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
#endif
}
}  // namespace

float RandomGenerator::Next() {
  state_ = static_cast<std::uint32_t>((state_ * kMultiplier + kIncrement) & kStateMask);
  return static_cast<float>(state_) / kStateRange;
}

void RandomGenerator::Seed(double seed) {
  // The double's eight bytes from the lowest, read as 16-bit words w0 to w3.
  const std::uint64_t bits = BitsOf(seed);
  auto word = [bits](int i) { return static_cast<std::uint32_t>((bits >> (16 * i)) & 0xFFFF); };
  state_ = ((word(2) ^ word(3)) << 8) | (state_ & 0xFF);
}

}  // namespace korvand::platform
