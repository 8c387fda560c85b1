// The ship texts: each kind in three forms.
#pragma once

#include <array>

#include "game/game_state.h"

namespace korvand::game {

// The forms of a ship's text. A ship's heading is the form it is drawn in.
inline constexpr float kMovingLeft = 1;
inline constexpr float kMovingRight = 2;
inline constexpr float kEraser = 3;  // blanks as long as the ship

struct SpriteTable {
  std::array<std::array<Text, 3>, 3> texts;  // [kind - 1][form - 1]

  // By ship kind and form, as GameState keeps them.
  [[nodiscard]] const Text& at(float kind, float form) const {
    return texts[static_cast<int>(kind) - 1][static_cast<int>(form) - 1];
  }
  [[nodiscard]] Text& at(float kind, float form) {
    return texts[static_cast<int>(kind) - 1][static_cast<int>(form) - 1];
  }
};

}  // namespace korvand::game
