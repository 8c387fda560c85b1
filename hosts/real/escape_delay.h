// How long the rest of an escape sequence may take to follow its ESC
// before the ESC alone is the Escape key.
#pragma once

#include "platform/time.h"

namespace korvand::hosts {

// 100 ms, as the common editors wait: a cursor key's bytes over a jittery
// link still arrive as one key, and Escape alone still feels immediate.
inline constexpr platform::Micros kDefaultEscapeDelay = 100'000;

// ESCDELAY from the environment in milliseconds, as curses programs take
// it (0 to 10000); the default where it is unset or not such a number.
[[nodiscard]] platform::Micros EscapeDelayFromEnvironment();

}  // namespace korvand::hosts
