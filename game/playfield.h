// Where the playfield's parts stand on the 80-column screen.
#pragma once

namespace korvand::game {

inline constexpr float kPlayfieldColumns = 80;

// The top line: the score and the clock.
inline constexpr float kTopRow = 1;
inline constexpr float kScoreCol = 10;
inline constexpr float kClockCol = 26;

// The bottom line, which the sight slides along; torpedoes leave from the
// row above it.
inline constexpr float kBottomRow = 23;
inline constexpr float kLaunchRow = 22;

// A ship_row of 1 means no ship is on screen: the next fleet step brings one in.
inline constexpr float kNoShipRow = 1;

}  // namespace korvand::game
