// Which of the program's screens a screen model shows, told by its own
// landmarks, for the page's readers: "title", "instructions", "play" or
// "game-over" (the page itself says "ended" once the program has ended).
#pragma once

#include "platform/screen.h"

namespace korvand::hosts {

[[nodiscard]] const char* NameOfScreen(const platform::Screen& model);

}  // namespace korvand::hosts
