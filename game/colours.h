// The game's colours, as the console numbers them. Grey on black is the
// normal colour: every step that writes in another sets it again when done.
#pragma once

namespace korvand::game {

inline constexpr float kBlack = 0;
inline constexpr float kGrey = 7;
inline constexpr float kBrightWhite = 15;
inline constexpr float kBlinkingLightCyan = 27;  // the clock's last units

}  // namespace korvand::game
