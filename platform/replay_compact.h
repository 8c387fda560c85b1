// The compact form of a replay (docs/replay-format.md), what a shared link
// carries: each game's options, start and keys as the full form has them,
// the number of its frames instead of their digests, and one checksum over
// the whole text instead of one a game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/replay_file.h"

namespace korvand::platform {

inline constexpr std::string_view kCompactMagic = "korvand-compact-replay";
// The most a shared compact text may hold, however it came: a long run's
// keys fit many times over, a bomb's inflation does not.
inline constexpr std::size_t kMostSharedBytes = std::size_t{1} << 20;

[[nodiscard]] std::string WriteCompactReplay(const Replay& replay);

// ReadReplay takes this form too; its games have no frame digests.
[[nodiscard]] ReplayReading ReadCompactReplay(std::string_view text);

}  // namespace korvand::platform
