// Whether the terminal's terminfo description names a size of its own
// (lines and columns): where it does, curses can be opened at that size
// rather than the terminal's, which may be huge.
#pragma once

namespace korvand::hosts {

// For the terminal that TERM names, on the descriptor `output`; false also
// where its description cannot be read.
[[nodiscard]] bool TerminfoNamesASize(int output);

}  // namespace korvand::hosts
