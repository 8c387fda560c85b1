/*
 * Writes the full form first to measure it; a text of exactly kLargestFullRun bytes stays full.
 */
#include "app/run/board_text.h"

#include "platform/replay_compact.h"

namespace korvand::run {

std::string RunTextForBoard(const platform::Replay& run) {
  std::string text = platform::WriteReplay(run);
  if (text.size() > kLargestFullRun)
    text = platform::WriteCompactReplay(run);
  return text;
}

}  // namespace korvand::run
