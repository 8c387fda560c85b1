// Where --replay finds its games: a rank of the scores table or a file,
// read and checked as a replay.
#pragma once

#include <optional>
#include <string>

#include "platform/replay_file.h"

namespace korvand::app {

// The replay, or nothing with `error` set to the line to print.
[[nodiscard]] std::optional<platform::Replay> LoadReplay(const std::string& source,
                                                         std::string& error);

}  // namespace korvand::app
