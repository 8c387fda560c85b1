#pragma once

#include <string>

namespace korvand::scores {

// One finished game as the hall of fame keeps it.
struct KeptGame {
  int score = 0;
  long frames = 0;       // the game's length in frames
  std::string ended_at;  // local date and time it ended, "YYYY-MM-DD hh:mm:ss"
  std::string options;   // the options that shape play, as the player would type them ("" or
                         // "--alt-keys --fps 20")
  std::string replay;    // the game's replay, the text of a one-game replay file
};

}  // namespace korvand::scores
