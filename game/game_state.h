// The one record of the game, and the kinds of ship. Every number is single
// precision, flags and counts included; every text is code-page-437 bytes.
#pragma once

#include <string>

namespace korvand::game {

using Text = std::string;  // code-page-437 bytes

enum class ShipKind { pt_boat = 1, submarine = 2, tanker = 3 };

// The number GameState::ship_kind keeps a kind as.
constexpr float KindNumber(ShipKind kind) {
  return static_cast<float>(kind);
}

struct GameState {
  Text sight_armed;        // the sight with its crosshair, drawn while a torpedo is ready
  Text sight_empty;        // the sight without crosshair, drawn while a torpedo is under way
  Text sight_shape;        // what MoveSight draws: a copy of one of the two above
  float sight_col = 0;     // column of the sight's left end
  float sight_step = 0;    // columns per frame: -4, 0 or +4
  Text torpedo_shape;      // the torpedo's one character
  float torpedo_live = 0;  // 1 while a torpedo is under way
  float torpedo_row = 0;   // screen row of the torpedo
  float torpedo_col = 0;   // screen column of the torpedo
  float ship_row = 0;      // row of the current ship; 1 means no ship on screen
  float ship_col = 0;      // column of the ship's left end
  float ship_step = 0;     // signed columns the ship moves per frame
  float ship_kind = 0;     // ShipKind of the current ship
  float ship_heading = 0;  // 1 moving left, 2 moving right; also the sprite form drawn
  float ship_len = 0;      // length of the hit ship's text, for the explosion
  float random_arg = 0;    // the argument passed to RandomNext
  float time_left = 0;     // the game clock shown after "Time"
  float score = 0;         // points scored in this game
  float bonus_count = 0;   // time bonuses awarded in this game, 0 to 3
};

}  // namespace korvand::game
