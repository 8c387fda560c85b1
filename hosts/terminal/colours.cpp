/*
 * Splits a display attribute into the terminal's colour numbers, bold and blink.
 */
#include "hosts/terminal/colours.h"

namespace korvand::hosts {

TerminalColour MapColour(int foreground, int background, int terminal_colours) {
  TerminalColour colour;
  const int shown = foreground & 15;
  const bool bright = (shown & 8) != 0;
  colour.blink = (foreground & 16) != 0;
  if (terminal_colours >= 16) {
    // Bit 3 survives the swap: 12 becomes 9 here, but 1 with bold below.
    colour.foreground = SwapRedAndBlue(shown);
  } else {
    colour.foreground = SwapRedAndBlue(shown & 7);
    colour.bold = bright;
  }
  colour.background = SwapRedAndBlue(background & 7);
  return colour;
}

}  // namespace korvand::hosts
