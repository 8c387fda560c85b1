// Where --replay finds its games: a rank of the scores table, a link that
// holds them or a file, read and checked as a replay.
#pragma once

#include <optional>
#include <string>

#include "app/scores/kept_game.h"
#include "platform/replay_file.h"

namespace korvand::app {

// The replay, or nothing with `error` set to the line to print.
// For a rank, `entry` (when given) gets the kept game itself.
[[nodiscard]] std::optional<platform::Replay> LoadReplay(
    const std::string& source, std::string& error,
    std::optional<scores::KeptGame>* entry = nullptr);

}  // namespace korvand::app
