// Where every ship must come from: the generator as the seconds of the time
// of day seed it, with the low byte that the draws of the run so far left.
// FirstShip and SecondFor answer for the first game of a run; ShipOracle
// follows a whole run. F1 can cut a spawn short, and then the number of
// draws in it is known only to within the spawn, so the oracle keeps every
// generator state that fits what it has seen and reports a ship that none
// of them explains.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace korvand::test_support {

inline constexpr std::uint32_t kStartState = 327680;

// The seed's double, read as four 16-bit words: w2 XOR w3 becomes bits 8
// to 23 of the state; bits 0 to 7 stay as `before` left them.
inline std::uint32_t SeededState(int second, std::uint32_t before = kStartState) {
  const double seed = second;
  std::uint64_t bits;
  static_assert(sizeof bits == sizeof seed);
  std::memcpy(&bits, &seed, sizeof bits);
  const std::uint32_t w2 = (bits >> 32) & 0xFFFF, w3 = (bits >> 48) & 0xFFFF;
  return ((w2 ^ w3) << 8) | (before & 0xFF);
}

inline float NextValue(std::uint32_t& state) {
  state = (state * 16598013u + 12820163u) & 0xFFFFFF;
  return static_cast<float>(state) / 16777216.0f;
}

// A ship's kind, heading and lane as three successive draws give them.
struct ShipDraw {
  int kind, heading, lane;
};
inline ShipDraw DrawShip(std::uint32_t& state) {
  const int kind = static_cast<int>(NextValue(state) * 3) + 1;
  const int heading = static_cast<int>(NextValue(state) * 2) + 1;
  const int lane = static_cast<int>(NextValue(state) * 4) * 2 + 4;
  return {kind, heading, lane};
}

// The first ship of a run seeded at `second`.
inline ShipDraw FirstShip(int second) {
  std::uint32_t state = SeededState(second);
  return DrawShip(state);
}

// The first second of the minute whose first ship matches; lane 0 is any.
inline int SecondFor(int kind, int heading, int lane = 0) {
  for (int second = 0; second < 60; ++second) {
    const ShipDraw draw = FirstShip(second);
    if (draw.kind == kind && draw.heading == heading && (lane == 0 || draw.lane == lane))
      return second;
  }
  return -1;
}

class ShipOracle {
 public:
  // A game is seeded from `second` (0 to 59). `extra_draws` are the counts
  // of draws the previous game may have made beyond the ships already seen.
  void Seed(int second, const std::vector<int>& extra_draws) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t state : states_) {
      for (int extra : extra_draws) {
        std::uint32_t s = state;
        for (int i = 0; i < extra; ++i)
          NextValue(s);
        next.push_back(SeededState(second, s));
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    states_ = std::move(next);
  }

  // A ship entered with these kind, heading and lane (before the +4, as
  // the third draw gives it: 0, 2, 4 or 6). False when no state fits.
  bool Spawn(int kind, int heading, int lane_base) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t s : states_) {
      const ShipDraw draw = DrawShip(s);
      if (draw.kind == kind && draw.heading == heading && draw.lane - 4 == lane_base)
        next.push_back(s);
    }
    if (next.empty())
      return false;
    states_ = std::move(next);
    return true;
  }

  std::string Describe() const {
    std::string text;
    for (std::uint32_t s : states_)
      text += (text.empty() ? "" : ", ") + std::to_string(s);
    return "{" + text + "}";
  }

 private:
  std::vector<std::uint32_t> states_{kStartState};
};

}  // namespace korvand::test_support
