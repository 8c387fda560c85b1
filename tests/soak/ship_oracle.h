// Where every ship must come from: the generator as the seconds of the time
// of day seed it, with the low byte that the draws of the run so far left.
// F1 can cut a spawn short, and then the number of draws in it is known
// only to within the spawn, so the oracle keeps every generator state that
// fits what it has seen and reports a ship that none of them explains.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace korvand::soak {

class ShipOracle {
 public:
  static constexpr std::uint32_t kStartState = 327680;

  // A game is seeded from `second` (0 to 59). `extra_draws` are the counts
  // of draws the previous game may have made beyond the ships already seen.
  void Seed(int second, const std::vector<int>& extra_draws) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t state : states_) {
      for (int extra : extra_draws) {
        std::uint32_t s = state;
        for (int i = 0; i < extra; ++i)
          Draw(s);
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
      const int k = static_cast<int>(Draw(s) * 3.0f) + 1;
      const int h = static_cast<int>(Draw(s) * 2.0f) + 1;
      const int l = static_cast<int>(Draw(s) * 4.0f) * 2;
      if (k == kind && h == heading && l == lane_base)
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
  // The seed's double, read as four 16-bit words: w2 XOR w3 becomes bits 8
  // to 23 of the state; bits 0 to 7 stay.
  static std::uint32_t SeededState(int second, std::uint32_t before) {
    const double seed = second;
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    const std::uint32_t w2 = (bits >> 32) & 0xFFFF, w3 = (bits >> 48) & 0xFFFF;
    return ((w2 ^ w3) << 8) | (before & 0xFF);
  }
  static float Draw(std::uint32_t& s) {
    s = (s * 16598013u + 12820163u) & 0xFFFFFF;
    return static_cast<float>(s) / 16777216.0f;
  }

  std::vector<std::uint32_t> states_{kStartState};
};

}  // namespace korvand::soak
