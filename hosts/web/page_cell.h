// One cell as the page draws it, laid out for the page's script to read
// straight from the module's memory: eight bytes a cell.
#pragma once

#include <cstdint>

namespace korvand::hosts {

struct PageCell {
  std::uint32_t character = U' ';  // Unicode
  std::uint8_t foreground = 7;     // 0 to 15, in the display's order
  std::uint8_t background = 0;     // 0 to 7
  std::uint8_t blink = 0;          // 1: the glyph blinks
  std::uint8_t unused = 0;
};
static_assert(sizeof(PageCell) == 8);

}  // namespace korvand::hosts
