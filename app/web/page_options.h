// The page address's query as the program's options: "alt-keys", "mute"
// and "fps=N" do what --alt-keys, --mute and --fps do on the terminal.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace korvand::web {

struct PageOptions {
  platform::PlatformOptions platform;
  bool mute = false;
};

// `query` without its "?", its parts joined by "&"; a part it does not
// know, or an fps outside 0 to 1000, is left out.
[[nodiscard]] PageOptions ParsePageOptions(std::string_view query);

}  // namespace korvand::web
