#include "game/operations.h"

namespace korvand::game {

namespace {

// The game's own words, kept as they stand ("consist", the two blanks after
// full stops, the rows without a leading blank).
void PrintFleetRow(Game& game, const char* dotted_name, ShipKind kind, const char* points) {
  game.ConsolePrint(dotted_name, LineEnd::kNo);
  game.ConsolePrint(game.sprites().at(KindNumber(kind), kMovingLeft), LineEnd::kNo);
  game.ConsolePrint(points, LineEnd::kYes);
}

}  // namespace

void ShowInstructions(Game& game) {
  game.ConsoleLocate(3, 1);
  game.ConsolePrint("         Welcome to Kor-Vand (Version 1.0)", LineEnd::kYes);
  game.ConsolePrint(" ", LineEnd::kYes);
  game.ConsolePrint(" The object of the game is to sink the enemy invasion fleet", LineEnd::kYes);
  game.ConsolePrint(" ", LineEnd::kYes);
  game.ConsolePrint("  The fleet consist of the following:", LineEnd::kYes);
  game.ConsolePrint(" ", LineEnd::kYes);
  PrintFleetRow(game, "                 PT boats.............", ShipKind::pt_boat,
                "      700 pts.");
  PrintFleetRow(game, "                 Submarines...........", ShipKind::submarine,
                "      300 pts.");
  PrintFleetRow(game, "                 Oil Tanker...........", ShipKind::tanker, "      100 pts.");
  game.ConsolePrint(" ", LineEnd::kYes);
  game.ConsolePrint(" Your torpedo sight is located at the bottom of the screen.  To",
                    LineEnd::kYes);
  game.ConsolePrint("move your sight press left arrow (4) for left movement and right",
                    LineEnd::kYes);
  game.ConsolePrint("arrow (6) for right movement.  Up arrow (8) will stop the sight at",
                    LineEnd::kYes);
  game.ConsolePrint("that particular position.  Your fire key is Function key 10 (F10)",
                    LineEnd::kYes);
  game.ConsolePrint(" ", LineEnd::kYes);
  game.ConsoleLocate(21, 1);
  game.ConsolePrint("           Press RETURN key to begin", LineEnd::kNo);
  // Only the Enter that ends the line matters: what was typed has no effect.
  static_cast<void>(game.ConsoleReadLine());
}

}  // namespace korvand::game
