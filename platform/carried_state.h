// What one game hands the next on the platform: the console's colour and
// cursor, the keyboard's traps and typed-ahead keys, the music mode and the
// generator's state. A recorded game starts from it, not from a fresh run.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/key.h"
#include "platform/music_string.h"

namespace korvand::platform {

struct KeyboardState {
  std::uint16_t on = 0;  // one bit per trap, bit n for trap n
  std::uint16_t held = 0;
  std::uint16_t bound = 0;
  std::vector<int> remembered;  // traps with a press remembered, oldest first
  std::vector<Key> buffered;    // ordinary keys waiting, oldest first
  friend bool operator==(const KeyboardState&, const KeyboardState&) = default;
};

struct CarriedState {
  int width = 80;
  int foreground = 7;
  int background = 0;
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_visible = false;
  MusicState music;
  std::uint32_t random = 0;  // the generator's whole state; a seed keeps its low byte
  KeyboardState keyboard;
  friend bool operator==(const CarriedState&, const CarriedState&) = default;
};

}  // namespace korvand::platform
