#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

// The generator written out again: s := (s * 0xFD43FD + 0xC39EC3) mod 2^24.
std::uint32_t Step(std::uint32_t s) {
  return static_cast<std::uint32_t>((std::uint64_t{s} * 16598013u + 12820163u) % 16777216u);
}

// The state after seeding: the third and fourth 16-bit words of the
// double's little-endian bytes, XORed, over bits 8 to 23.
std::uint32_t Seeded(std::uint32_t s, double seed) {
  unsigned char bytes[8];
  std::memcpy(bytes, &seed, 8);  // the build machines are little-endian
  const std::uint32_t w2 = bytes[4] | (bytes[5] << 8);
  const std::uint32_t w3 = bytes[6] | (bytes[7] << 8);
  return ((w2 ^ w3) << 8) | (s & 0xFF);
}

class RandomTest : public PlatformTest {
 protected:
  // The next values match the recurrence from `s`, which it follows.
  void ExpectSequenceFrom(std::uint32_t& s, int count) {
    for (int i = 0; i < count; ++i) {
      s = Step(s);
      const float value = platform_.RandomNext(1);
      EXPECT_EQ(value, static_cast<float>(s) / 16777216.0f) << "value " << i;
      EXPECT_GE(value, 0.0f);
      EXPECT_LT(value, 1.0f);
    }
  }
};

TEST_F(RandomTest, StartsFromState327680) {
  std::uint32_t s = 327680;
  ExpectSequenceFrom(s, 20);
}

TEST_F(RandomTest, SeedSetsTheMiddleBitsAndKeepsTheLowByte) {
  std::uint32_t s = 327680;
  ExpectSequenceFrom(s, 3);
  for (double seed : {7.0, 59.0, 0.0, -1.5, 123456.789}) {
    platform_.RandomSeed(seed);
    s = Seeded(s, seed);
    ExpectSequenceFrom(s, 5);
  }
}

TEST_F(RandomTest, TheSameSecondsGiveTheSameSequenceOnlyIfTheLowByteAgrees) {
  platform_.RandomSeed(7);
  const float first = platform_.RandomNext(1);
  platform_.RandomSeed(7);
  const float second = platform_.RandomNext(1);
  // The low byte carried over from the first run differs, so the values do.
  std::uint32_t s = Seeded(327680, 7);
  s = Step(s);
  EXPECT_EQ(first, static_cast<float>(s) / 16777216.0f);
  EXPECT_EQ(second, static_cast<float>(Step(Seeded(s, 7))) / 16777216.0f);
}

}  // namespace
}  // namespace korvand::platform::testing
