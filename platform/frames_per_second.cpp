/*
 * Turns a player's frame rate text into a number, leaving the output untouched on failure.
 */
#include "platform/frames_per_second.h"

#include <charconv>

namespace korvand::platform {

bool ParseFramesPerSecond(std::string_view text, int& fps) {
  // Four digits reach at most 9999, so from_chars cannot overflow and its result needs no check.
  if (text.empty() || text.size() > 4)
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > kMostFramesPerSecond)
    return false;
  fps = value;
  return true;
}

}  // namespace korvand::platform
