/*
 * Turns a random generator into keystrokes in two ways: single keys whose kind is drawn by a run's
 * weights, and whole lines that end with Enter. Both draw on the same helpers for printable,
 * control and other keys. The caller's generator feeds every draw, so adding, dropping or
 * reordering draws changes all that follows from the same seed.
 */
#include "tests/soak/key_mix.h"

#include <array>
#include <string>

#include "platform/line_input.h"

namespace korvand::soak {

namespace keys = platform::keys;

namespace {

// The distribution includes both ends, hence N - 1; an empty array would wrap that bound. The
// result refers into `items`, so a temporary array must be used within the same expression.
template <typename T, std::size_t N>
const T& Pick(std::mt19937_64& rng, const std::array<T, N>& items) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

bool Chance(std::mt19937_64& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

const std::array<Key, 4> kSteering = {keys::kF10, keys::kUp, keys::kLeft, keys::kRight};
const std::array<Key, 5> kEditing = {keys::kBackspace, keys::kDelete, keys::kHome, keys::kEnd,
                                     keys::kEscape};
const std::array<Key, 5> kAnswers = {keys::kEnter, Key::Char('y'), Key::Char('Y'), Key::Char('n'),
                                     Key::Char('N')};
const std::array<Key, 6> kOther = {keys::kDown, keys::kPageUp,  keys::kPageDown, keys::kInsert,
                                   Key::F(5),   Key::Scan(0x85)};  // F11's scan code

// Each chance applies only to what the earlier ones left: 15% quotes or commas, 8.5% spaces, about
// 11.5% characters from 128 up, and the remaining 65% from 33 to 126.
Key PrintableKey(std::mt19937_64& rng) {
  if (Chance(rng, 0.15))
    return Key::Char(Chance(rng, 0.5) ? '"' : ',');
  if (Chance(rng, 0.1))
    return keys::kSpace;
  if (Chance(rng, 0.15))
    return Key::Char(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(128, 255)(rng)));
  return Key::Char(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(33, 126)(rng)));
}

// Backspace (8), Enter (13) and Escape (27) are in this range, so a line built with these keys can
// be entered or cleared before its last key.
Key ControlKey(std::mt19937_64& rng) {
  return Key::Char(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 31)(rng)));
}

Key OtherKey(std::mt19937_64& rng) {
  if (Chance(rng, 0.3))
    return Key::F(std::uniform_int_distribution<int>(2, 9)(rng));
  if (Chance(rng, 0.2))
    return Key::Scan(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng)));
  return Pick(rng, kOther);
}

}  // namespace

KeyMix KeyMix::Random(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> weight(0.0, 1.0);
  KeyMix mix;
  // At least 0.5, so the weights can never sum to 0, which the distribution in RandomKey could not
  // draw from.
  mix.trapped = 0.5 + 4 * weight(rng);
  // Many runs never press F1 during play, so their games run to the clock.
  mix.quit = Chance(rng, 0.3) ? 0.0 : 0.01 + 0.1 * weight(rng);
  mix.printable = 2 * weight(rng);
  mix.editing = weight(rng);
  mix.control = 0.5 * weight(rng);
  mix.answers = 0.1 * weight(rng);
  mix.other = 0.5 * weight(rng);
  return mix;
}

Key RandomKey(std::mt19937_64& rng, const KeyMix& mix) {
  // The weights are relative and need not sum to 1: trapped 2 out of a total of 4 is half the
  // keys. Their order here must match the case numbers below.
  std::discrete_distribution<int> category(
      {mix.trapped, mix.quit, mix.printable, mix.editing, mix.control, mix.answers, mix.other});
  switch (category(rng)) {
    case 0:
      return Pick(rng, kSteering);
    case 1:
      return keys::kF1;
    case 2:
      return PrintableKey(rng);
    case 3:
      return Pick(rng, kEditing);
    case 4:
      return ControlKey(rng);
    case 5:
      return Pick(rng, kAnswers);
    default:
      return OtherKey(rng);
  }
}

std::vector<Key> HostileLine(std::mt19937_64& rng) {
  std::vector<Key> line;
  // One line in four lands around the length limit, from 5 keys under to 40 over; the others have
  // 0 to 30 keys before the final Enter.
  const int length = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                         ? std::uniform_int_distribution<int>(platform::kMaxLineLength - 5,
                                                              platform::kMaxLineLength + 40)(rng)
                         : std::uniform_int_distribution<int>(0, 30)(rng);
  for (int i = 0; i < length; ++i) {
    if (Chance(rng, 0.08)) {
      line.push_back(Pick(rng, std::array<Key, 6>{keys::kHome, keys::kEnd, keys::kLeft,
                                                  keys::kRight, keys::kDelete, keys::kBackspace}));
    } else if (Chance(rng, 0.04)) {
      line.push_back(ControlKey(rng));
    } else if (Chance(rng, 0.03)) {
      line.push_back(OtherKey(rng));
    } else {
      line.push_back(PrintableKey(rng));
    }
  }
  line.push_back(keys::kEnter);
  return line;
}

std::vector<Key> ClearAndEnter(const std::string& answer, bool escape_clears) {
  std::vector<Key> keys_typed;
  if (escape_clears) {
    keys_typed.push_back(keys::kEscape);
  } else {
    // Backspace removes only what is left of the cursor, so End has to come first. One more
    // Backspace than the longest line holds does no harm, since on an empty line it changes
    // nothing.
    keys_typed.push_back(keys::kEnd);
    keys_typed.insert(keys_typed.end(), platform::kMaxLineLength + 1, keys::kBackspace);
  }
  for (char c : answer)
    keys_typed.push_back(Key::Char(static_cast<std::uint8_t>(c)));
  keys_typed.push_back(keys::kEnter);
  return keys_typed;
}

}  // namespace korvand::soak
