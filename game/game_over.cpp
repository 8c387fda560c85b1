#include <string>

#include "game/colours.h"
#include "game/operations.h"

namespace korvand::game {

void EndGame(Game& game) {
  // Background: the jingle plays on under the game-over screen.
  game.MusicPlay("mb o3 l8;defefefgg");
  throw LeaveGame{};
}

void QuitGame(Game&) {
  throw LeaveGame{};
}

void ShowGameOver(Game& game) {
  // No colour of its own: the texts appear in whatever colour the game was
  // writing in when it ended.
  game.ConsoleClear();
  game.ConsolePrint("Your score was ", LineEnd::kNo);
  game.ConsolePrintNumber(game.state().score);
  game.ConsoleLocate(2, 3);
  game.ConsolePrint("try again? (Y/N)", LineEnd::kNo);
  game.TellGameOverShown();
  const std::string answer = game.ConsoleReadLine();
  if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y'))
    return;
  game.ConsoleSetColor(kGrey, kBlack);
  game.ConsoleClear();
  game.ProgramExit();
}

}  // namespace korvand::game
