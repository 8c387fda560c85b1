/*
 * Adds each option only where it differs from the default, so a game played with the defaults
 * gives an empty text.
 */
#include "app/replay/options_text.h"

namespace korvand::replay {

std::string PlayOptionsText(const platform::PlatformOptions& options) {
  std::string text;
  if (options.alt_keys)
    text = "--alt-keys";
  if (options.frames_per_second != platform::PlatformOptions{}.frames_per_second) {
    if (!text.empty())
      text += " ";
    text += "--fps " + std::to_string(options.frames_per_second);
  }
  return text;
}

}  // namespace korvand::replay
