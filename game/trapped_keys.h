// The trap of each key the game traps, as the platform numbers them.
#pragma once

#include "platform/key.h"

namespace korvand::game {

inline constexpr float kF1Trap = platform::TrapNumberOf(platform::keys::kF1);        // QuitGame
inline constexpr float kF10Trap = platform::TrapNumberOf(platform::keys::kF10);      // FireTorpedo
inline constexpr float kUpTrap = platform::TrapNumberOf(platform::keys::kUp);        // StopSight
inline constexpr float kLeftTrap = platform::TrapNumberOf(platform::keys::kLeft);    // SightGoLeft
inline constexpr float kRightTrap = platform::TrapNumberOf(platform::keys::kRight);  // SightGoRight

}  // namespace korvand::game
