// A place on the terminal.
#pragma once

namespace korvand::hosts {

struct Position {
  int row = 0;  // 0-based terminal row
  int col = 0;  // 0-based terminal column
  friend constexpr bool operator==(Position, Position) = default;
};

}  // namespace korvand::hosts
