// The options that shape play, as the player would type them on the
// command line: "", "--alt-keys", "--fps 20", "--alt-keys --fps 20". The
// hall of fame shows them beside each game, on the terminal and the page.
#pragma once

#include <string>

#include "platform/platform.h"

namespace korvand::replay {

[[nodiscard]] std::string PlayOptionsText(const platform::PlatformOptions& options);

}  // namespace korvand::replay
