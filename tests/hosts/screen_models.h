// Screen models for the hosts' tests: a screen of water (blanks in grey on
// black) and text written on it, cell by cell, in a colour.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace korvand::hosts {

inline platform::Screen Water() {
  platform::Screen screen;
  screen.Fill(platform::Cell{32, 7, 0});
  return screen;
}

// `text` from 1-based `row`, `col` in colour `fg` on black.
inline void Write(platform::Screen& screen, int row, int col, const std::string& text, int fg) {
  for (std::size_t i = 0; i < text.size(); ++i)
    screen.at(row, col + static_cast<int>(i)) =
        platform::Cell{static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(fg), 0};
}

}  // namespace korvand::hosts
