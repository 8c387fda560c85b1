/*
 * Puts a fixed prefix before the reason and turns line breaks into spaces, giving a single line.
 */
#include "hosts/sound/sound_unavailable.h"

#include <algorithm>

namespace korvand::hosts {

std::string SoundUnavailable(std::string_view why) {
  std::string line = "sound unavailable: ";
  line += why;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  // The prefix has letters, so the loop ends before the string is empty, even for an empty `why`.
  while (line.back() == ' ') {
    line.pop_back();
  }
  return line;
}

}  // namespace korvand::hosts
