// The least a terminal needs to show a change of picture, to weigh what a
// renderer sends against: for each run of changed cells one cursor move
// (the shortest of the absolute and relative forms), the colour where it
// changes (one SGR with only the parts that differ) and the glyphs' UTF-8
// bytes. It remembers, as a renderer could, where the cursor and the
// colour were left, and writes the bytes themselves, so the count is that
// of a sequence a terminal can be shown.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "hosts/terminal/colours.h"
#include "platform/screen.h"

namespace korvand::bench {

class LeastBytes {
 public:
  static constexpr int kColumns = 80;

  // As the terminal's description gives them: `terminal_colours` (256 for
  // tmux-256color; below 16 the bright colours show as bold) and
  // `back_colour_erase` (whether a clear takes the current background;
  // tmux-256color does not promise it).
  LeastBytes(int terminal_colours, bool back_colour_erase, int rows = platform::Screen::kRows)
      : colours_(terminal_colours), back_colour_erase_(back_colour_erase), rows_(rows) {}

  // The count of the bytes that take the terminal from `before` to `after`.
  std::size_t Change(const platform::Screen& before, const platform::Screen& after);
  // The bytes for `after` on a terminal whose contents are unknown. Where
  // a clear takes the background: grey on black, a clear, then the cells
  // that differ from a blank screen. Elsewhere a clear would leave the
  // terminal's own background, so every cell is written.
  std::size_t Full(const platform::Screen& after);

  // The bytes of the last Change or Full.
  const std::string& bytes() const { return bytes_; }

 private:
  struct TerminalCell {
    char32_t glyph = U' ';
    hosts::TerminalColour colour;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
  };
  using Row = std::array<TerminalCell, kColumns>;

  Row RowOf(const platform::Screen& screen, int row) const;
  // The runs of cells of `after` that differ from `before`, or all of them.
  void Runs(const platform::Screen& before, const platform::Screen& after, bool every_cell);
  std::string MoveTo(int row, int col);  // 0-based terminal position
  std::string SetColour(const hosts::TerminalColour& colour);

  int colours_;
  bool back_colour_erase_;
  int rows_;
  // Where the terminal was left; nothing while unknown (at the start, and
  // after a write into the last column, whose wrap is pending).
  std::optional<int> cursor_row_, cursor_col_;
  std::optional<hosts::TerminalColour> colour_;
  std::string bytes_;
};

}  // namespace korvand::bench
