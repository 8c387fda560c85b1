// How large a replay may be, on the terminal and on the page alike: far
// above any real one, so that no game is refused, and small enough that a
// file of zeros or a device cannot make the reader take all memory.
#pragma once

#include <cstddef>

namespace korvand::platform {

// One game: 594 frames and 300 more per bonus, a frame's line 23 bytes, a
// key's line about 12; 4 MiB holds a game of well over 100000 frames.
inline constexpr std::size_t kLargestGameReplay = std::size_t{4} << 20;

// A whole --record run: sixteen games of that size, or thousands of real ones.
inline constexpr std::size_t kLargestReplay = 16 * kLargestGameReplay;

}  // namespace korvand::platform
