// What every screen of play must show, whatever keys came before: checks
// that read only the screen model, the GameState and the ship texts, and
// say what is wrong in a line ("" when all is well).
#pragma once

#include <string>

#include "game/game_state.h"
#include "game/sprite_table.h"
#include "platform/screen.h"

namespace korvand::soak {

using game::GameState;
using game::SpriteTable;
using platform::Screen;

// The screen and state at the end of a frame (as the next one begins).
// `shown_time` is the clock value that frame's clock step showed.
std::string CheckFrameEnd(const Screen& screen, const GameState& state, const SpriteTable& sprites,
                          float shown_time);

// A game's first frame as it begins: the starting state, the top and bottom
// lines, and nothing else on the screen.
std::string CheckFirstFrameStart(const Screen& screen, const GameState& state,
                                 const SpriteTable& sprites);

// The game-over screen as the question is asked: the score of `state`, the
// question, one colour for both, nothing else.
std::string CheckGameOverQuestion(const Screen& screen, const GameState& state);

// Small readers, shared with the tests of these checks.
std::string RowText(const Screen& screen, int row, int from, int to);
std::string ScoreDigits(float score);  // a whole number's digits

}  // namespace korvand::soak
