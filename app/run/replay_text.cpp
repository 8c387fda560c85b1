/*
 * Turns text into a replay or a problem line, refusing oversized text before any parsing.
 */
#include "app/run/replay_text.h"

#include <string>

#include "platform/replay_limits.h"

namespace korvand::run {

// Exactly kLargestReplay bytes still pass; the shift by 20 turns the limit from bytes into whole
// MiB for the message.
ReplayText ReadReplayText(std::string_view text, std::string_view name) {
  // The same limit on the terminal and the page.
  if (text.size() > platform::kLargestReplay)
    return {.replay = std::nullopt,
            .problem = std::string(name) + " is too large for a replay (more than " +
                       std::to_string(platform::kLargestReplay >> 20) + " MiB)"};
  platform::ReplayReading reading = platform::ReadReplay(text);
  if (!reading.replay)
    return {.replay = std::nullopt, .problem = platform::DescribeProblem(reading, name)};
  return {.replay = std::move(reading.replay), .problem = {}};
}

}  // namespace korvand::run
