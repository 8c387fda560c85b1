// The run so far as a client sends it to a board: the full form while it
// is at most kLargestFullRun, the compact form beyond, so that a long run
// still fits the board's body (1 MiB, in which JSON writes each line feed
// as two bytes).
#pragma once

#include <cstddef>
#include <string>

#include "platform/replay_file.h"

namespace korvand::run {

inline constexpr std::size_t kLargestFullRun = 768 * 1024;

[[nodiscard]] std::string RunTextForBoard(const platform::Replay& run);

}  // namespace korvand::run
