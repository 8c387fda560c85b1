#include <cstdlib>
#include <string>

#include "game/operations.h"
#include "game/run.h"

namespace korvand::game {

namespace {

constexpr char kBottomLineChar[] = "\xDC";  // ▄
constexpr char kTorpedo[] = "\xBA";         // ║

const char* const kSightArmed = "\xDC\xDC\xDC\xDC\xDD\xCE\xDE\xDC\xDC\xDC\xDC";  // ▄▄▄▄▌╬▐▄▄▄▄
const char* const kSightEmpty = "\xDC\xDC\xDC\xDC\xDD \xDE\xDC\xDC\xDC\xDC";  // ▄▄▄▄▌ ▐▄▄▄▄

void FillSpriteTable(Game& game) {
  game.SetSprite(1, 1, "<Pt");
  game.SetSprite(1, 2, "Pt>");
  game.SetSprite(1, 3, "   ");
  game.SetSprite(2, 1, "<Sub+");
  game.SetSprite(2, 2, "+Sub>");
  game.SetSprite(2, 3, "     ");
  game.SetSprite(3, 1, "\\Tanker/");
  game.SetSprite(3, 2, "\\Tanker/");
  game.SetSprite(3, 3, "        ");
}

// Only the seconds of the time of day seed the numbers: "10:15:07" gives 7.
void SeedFromTimeOfDay(Game& game) {
  std::string time = game.ClockTimeString();
  game.RandomSeed(std::atoi(time.substr(time.size() - 2).c_str()));
}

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
  game.ConsoleSetMode(0);
  game.ConsoleSetWidth(40);
  ShowTitle(game);
  game.ConsoleSetWidth(80);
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

void StartGame(Game& game) {
  const GameState& s = game.state();
  game.ConsoleClear();
  FillSpriteTable(game);

  game.KeyTrapBind(10, FireTorpedo);
  game.KeyTrapBind(11, StopSight);
  game.KeyTrapBind(12, SightGoLeft);
  game.KeyTrapBind(13, SightGoRight);
  game.KeyTrapBind(1, QuitGame);

  game.Set(&GameState::sight_armed, kSightArmed);
  game.Set(&GameState::sight_col, 35.0f);
  game.Set(&GameState::sight_step, 0.0f);
  SeedFromTimeOfDay(game);
  game.Set(&GameState::sight_empty, kSightEmpty);
  game.Set(&GameState::ship_row, 1.0f);
  // One operation: F10 handled after it fires from a ready torpedo.
  game.Indivisibly([&] {
    game.Set(&GameState::sight_shape, s.sight_armed);
    game.Set(&GameState::torpedo_live, 0.0f);
  });
  game.Set(&GameState::torpedo_shape, kTorpedo);
  game.Set(&GameState::random_arg, 1.0f);
  game.Set(&GameState::time_left, 60.0f);
  game.Set(&GameState::score, 0.0f);
  game.Set(&GameState::bonus_count, 0.0f);

  game.ConsoleSetColor(15, 0);
  ShowInstructions(game);
  game.ConsoleSetColor(7, 0);

  game.ConsoleLocate(1, 1, 0);
  game.ConsoleClear();
  game.ConsoleLocate(1, 3);
  game.ConsolePrint("score  ", LineEnd::kNo);
  game.ConsoleSetColor(15, 0);
  game.ConsolePrint("0", LineEnd::kYes);
  game.ConsoleSetColor(7, 0);
  game.ConsoleLocate(1, 20);
  game.ConsolePrint("Time", LineEnd::kYes);
  game.ConsoleLocate(23, 1);
  for (int i = 0; i < 80; ++i)
    game.ConsolePrint(kBottomLineChar, LineEnd::kNo);

  game.KeyTrapEnable(10);
  game.KeyTrapEnable(11);
  game.KeyTrapEnable(12);
  game.KeyTrapEnable(13);
  game.KeyTrapEnable(1);
  FrameLoop(game);
}

void FrameLoop(Game& game) {
  for (;;) {
    game.AwaitFrame();
    MoveSight(game);
    MoveTorpedo(game);
    MoveFleet(game);
    CheckHit(game);
    TickClock(game);
  }
}

int PlayKorvand(platform::Host& host, const platform::PlatformOptions& options) {
  platform::Platform platform(host, options);
  Game game(platform);
  return platform::PlatformRun(host, [&] { RunProgram(game); });
}

}  // namespace korvand::game
