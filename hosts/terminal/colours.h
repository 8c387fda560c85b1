// The display's colours on a terminal. The display counts its eight base
// colours in the order black, blue, green, cyan, red, magenta, brown, grey;
// a terminal's "set foreground" counts them black, red, green, yellow,
// blue, magenta, cyan, white: the same colours with bits 0 and 2 of the
// number swapped.
#pragma once

#include <cstdint>

namespace korvand::hosts {

// The foreground of a blank: only its background shows, so it draws in
// whatever foreground, bold and blink the terminal has.
constexpr int kAnyForeground = -1;

// Six bytes, so that a picture's cell is eight: two pictures of 2000 cells
// each are what the renderer keeps.
struct TerminalColour {
  std::int16_t foreground = 7;  // the terminal's colour number, or kAnyForeground
  std::int16_t background = 0;  // the terminal's colour number, 0 to 7
  bool bold = false;            // stands in for the bright eight on an 8-colour terminal
  bool blink = false;

  friend constexpr bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

// Swaps bits 0 and 2: 1 and 4, 3 and 6, 9 and 12, 11 and 14 trade places.
[[nodiscard]] constexpr int SwapRedAndBlue(int colour) {
  return (colour & ~5) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}

// Foreground 0 to 31 (16 to 31 blink, showing fg - 16) and a background
// shown mod 8, for a terminal with `terminal_colours` colours: the bright
// eight are colours 8 to 15 where it has 16 or more, else bold.
[[nodiscard]] TerminalColour MapColour(int foreground, int background, int terminal_colours);

}  // namespace korvand::hosts
