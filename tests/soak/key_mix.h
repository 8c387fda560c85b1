// Random keys for the soak: what a player's fingers and a keyboard can
// deliver, weighted per run, and lines typed at the questions.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/key.h"

namespace korvand::soak {

using platform::Key;

// How one run types; drawn from the run's seed so each run plays differently.
struct KeyMix {
  double trapped = 0;    // F10, Up, Left, Right
  double quit = 0;       // F1 (and Escape, which stands in for it with alt keys)
  double printable = 0;  // characters 32 to 255, quotes and commas among them
  double editing = 0;    // Backspace, Delete, Home, End, Escape
  double control = 0;    // characters 0 to 31
  double answers = 0;    // Enter, y, Y, n, N
  double other = 0;      // keys no one asked for: F2 to F9, Down, Insert, unknown scan codes

  static KeyMix Random(std::mt19937_64& rng);
};

// One random key of the mix.
Key RandomKey(std::mt19937_64& rng, const KeyMix& mix);

// A line typed hostilely: printable text (often longer than 255), editing at
// both ends, control characters, unknown keys, quotes without an end and
// commas; ends with Enter.
std::vector<Key> HostileLine(std::mt19937_64& rng);

// Clears whatever is typed on the line and enters `answer`: Escape, or
// where Escape may stand in for F1, End and Backspaces over the longest line.
std::vector<Key> ClearAndEnter(const std::string& answer, bool escape_clears);

}  // namespace korvand::soak
