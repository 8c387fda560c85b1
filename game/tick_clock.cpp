#include "game/colours.h"
#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {
// Single precision, as the clock itself: with wider constants a game would
// end one frame early.
constexpr float kTick = 0.1f;
constexpr float kRunOut = 0.8f;
constexpr float kLastUnits = 11;
}  // namespace

void TickClock(Game& game) {
  const GameState& s = game.state();
  game.ConsoleLocate(kTopRow, kClockCol);
  if (s.time_left < kLastUnits) {
    game.ConsoleSetColor(kBlinkingLightCyan, kBlack);
  } else {
    game.ConsoleSetColor(kBrightWhite, kBlack);
  }
  game.ConsolePrintNumber(platform::WholePart(s.time_left));
  game.ConsoleSetColor(kGrey, kBlack);
  if (s.time_left < kRunOut)
    EndGame(game);
  game.Set(&GameState::time_left, s.time_left - kTick);
}

}  // namespace korvand::game
