// The frame pace as a player gives it, on the command line or in a page's
// address: "0" to "1000" exactly, digits only, no sign, no blanks; 0 is
// unpaced.
#pragma once

#include <string_view>

namespace korvand::platform {

inline constexpr int kMostFramesPerSecond = 1000;

// Sets `fps` and says true when `text` is such a number.
[[nodiscard]] bool ParseFramesPerSecond(std::string_view text, int& fps);

}  // namespace korvand::platform
