#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {

constexpr float kTextMode = 0;
constexpr float kTitleColumns = 40;

}  // namespace

void PlayGame(Game& game) {
  // Every game ends by leaving it (F1 or the clock); the game-over screen
  // then runs here, at the bottom of the stack, started again each time F1
  // is handled on it.
  try {
    StartGame(game);
  } catch (const LeaveGame&) {
  }
  for (;;) {
    try {
      ShowGameOver(game);
      return;
    } catch (const LeaveGame&) {
    }
  }
}

void RunProgram(Game& game) {
  game.ConsoleClear();
  game.ConsoleSetMode(kTextMode);
  game.ConsoleSetWidth(kTitleColumns);
  ShowTitle(game);
  game.ConsoleSetWidth(kPlayfieldColumns);
  game.ConsoleClear();
  // The game-over screen either comes back for another game or ends the program.
  for (;;)
    PlayGame(game);
}

}  // namespace korvand::game
