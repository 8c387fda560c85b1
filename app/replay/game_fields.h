// The game's record as a replay keeps it: every field of GameState by
// name, so that a recorded game starts from the values the game before
// left behind (a handler may read them before the game sets them anew).
#pragma once

#include <vector>

#include "game/game.h"
#include "platform/replay_file.h"

namespace korvand::replay {

[[nodiscard]] std::vector<platform::RecordedField> SaveFields(const game::GameState& state);

// Sets each recorded field through the game, so only before the keys can
// reach a handler; false for a name or a value that is no field's.
bool RestoreFields(game::Game& game, const std::vector<platform::RecordedField>& fields);

}  // namespace korvand::replay
