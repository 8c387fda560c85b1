#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {

constexpr float kTextMode = 0;
constexpr float kTitleColumns = 40;

// The game-over screen, started again each time F1 is handled on it.
void RunGameOver(Game& game) {
  for (;;) {
    try {
      ShowGameOver(game);
      return;
    } catch (const LeaveGame&) {
    }
  }
}

}  // namespace

void RunProgram(Game& game) {
  game.ConsoleClear();
  game.ConsoleSetMode(kTextMode);
  game.ConsoleSetWidth(kTitleColumns);
  ShowTitle(game);
  game.ConsoleSetWidth(kPlayfieldColumns);
  game.ConsoleClear();
  // Every game ends by leaving it (F1 or the clock); the game-over screen
  // then runs here, at the bottom of the stack, and either comes back for
  // another game or ends the program.
  for (;;) {
    try {
      StartGame(game);
    } catch (const LeaveGame&) {
    }
    RunGameOver(game);
  }
}

}  // namespace korvand::game
