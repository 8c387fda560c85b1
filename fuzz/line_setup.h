// The scene a fuzzed line is typed into, read from the input's first four
// bytes: flags (bit 0 the 40-column screen, bit 1 the alternative keys,
// bits 2 to 6 the traps on F1, F10, Up, Left and Right), the row, the
// column (one past the last: the cursor left there by a write in the last
// column) and the line's colour (foreground in bits 0 to 4, background in
// bits 5 to 7). The rest of the input is the typed keys (TypedKeys).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/key.h"

namespace korvand::fuzz {

class LineSetup {
 public:
  static constexpr std::size_t kBytes = 4;
  static constexpr std::array<int, 5> kTrapChoices = {1, 10, 11, 12, 13};

  // `bytes` holds at least kBytes bytes.
  explicit LineSetup(const std::uint8_t* bytes)
      : width_(bytes[0] & 1 ? 40 : 80),
        alt_keys_((bytes[0] & 2) != 0),
        traps_(bytes[0] >> 2),
        row_(1 + bytes[1] % 25),
        col_(1 + bytes[2] % (width_ + 1)),
        foreground_(bytes[3] & 31),
        background_(bytes[3] >> 5) {}

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] bool alt_keys() const { return alt_keys_; }
  [[nodiscard]] int row() const { return row_; }
  [[nodiscard]] int col() const { return col_; }
  [[nodiscard]] int foreground() const { return foreground_; }
  [[nodiscard]] int background() const { return background_; }

  [[nodiscard]] bool TrapOn(int trap) const {
    for (std::size_t i = 0; i < kTrapChoices.size(); ++i) {
      if (kTrapChoices[i] == trap) {
        return (traps_ >> i) & 1;
      }
    }
    return false;
  }

  // Whether a trap takes `key` away from the line input: its own trap, or
  // with the alternative keys Space for F10 and Escape for F1.
  [[nodiscard]] bool Trapped(platform::Key key) const {
    if (const int trap = platform::TrapNumberOf(key); trap != 0) {
      return TrapOn(trap);
    }
    return alt_keys_ && ((key == platform::keys::kSpace && TrapOn(10)) ||
                         (key == platform::keys::kEscape && TrapOn(1)));
  }

 private:
  int width_;
  bool alt_keys_;
  unsigned traps_;
  int row_;
  int col_;
  int foreground_;
  int background_;
};

}  // namespace korvand::fuzz
