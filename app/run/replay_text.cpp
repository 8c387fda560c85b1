#include "app/run/replay_text.h"

namespace korvand::run {

ReplayText ReadReplayText(std::string_view text, std::string_view name) {
  platform::ReplayReading reading = platform::ReadReplay(text);
  if (!reading.replay)
    return {.replay = std::nullopt, .problem = platform::DescribeProblem(reading, name)};
  return {.replay = std::move(reading.replay), .problem = {}};
}

}  // namespace korvand::run
