// Digests that a replay checks a game against: FNV-1a 64 over a byte
// layout fixed here, never over memory, so a game recorded by any build
// (32-bit, the browser's) checks on any other.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/screen.h"
#include "platform/tone.h"

namespace korvand::platform {

class Fnv1a64 {
 public:
  void Byte(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001B3ull; }
  // Little-endian, `bytes` long.
  void Number(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      Byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Text(std::string_view text) {
    for (const char c : text)
      Byte(static_cast<std::uint8_t>(c));
  }
  [[nodiscard]] std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The width, the cursor (row, column, shown) and every shown cell's
// character, foreground and background, row by row: the screen's digest in
// replays of format 1.
[[nodiscard]] std::uint64_t ScreenDigest(const Screen& screen);

// One row's shown cells, character, foreground and background each.
[[nodiscard]] std::uint64_t RowDigest(const Screen& screen, int row);

// The screen's digest in a replay of `format`: for format 1 ScreenDigest;
// from format 2 the width, the cursor and each row's RowDigest (8 bytes,
// little-endian), so that only the rows the screen's change record names
// are digested again, and a frame with no change costs a comparison.
class ScreenDigester {
 public:
  explicit ScreenDigester(int format) : by_rows_(format >= 2) {}
  [[nodiscard]] std::uint64_t Digest(const Screen& screen);

 private:
  bool by_rows_;
  ScreenMark seen_;
  int seen_width_ = 0;
  int seen_cursor_row_ = 0;
  int seen_cursor_col_ = 0;
  bool seen_cursor_visible_ = false;
  std::uint64_t digest_ = 0;
  std::array<std::uint64_t, Screen::kRows> rows_{};
};

// The tones of a game in order, each with the step it was queued in, its
// pitch and its length, and the stops; never their start times, which
// follow the clock.
class ToneDigest {
 public:
  void Tone(long step, const platform::Tone& tone);
  void Stop(long step);
  [[nodiscard]] std::uint64_t value() const { return hash_.value(); }
  [[nodiscard]] long count() const { return count_; }

 private:
  Fnv1a64 hash_;
  long count_ = 0;
};

}  // namespace korvand::platform
