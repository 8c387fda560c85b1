#include <cstdlib>
#include <string>

#include "game/colours.h"
#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {

constexpr char kBottomLineChar[] = "\xDC";  // ▄
constexpr char kTorpedo[] = "\xBA";         // ║

const char* const kSightArmed = "\xDC\xDC\xDC\xDC\xDD\xCE\xDE\xDC\xDC\xDC\xDC";  // ▄▄▄▄▌╬▐▄▄▄▄
const char* const kSightEmpty = "\xDC\xDC\xDC\xDC\xDD \xDE\xDC\xDC\xDC\xDC";  // ▄▄▄▄▌ ▐▄▄▄▄

constexpr float kStartingSightCol = 35;
constexpr float kStartingTime = 60;

// The top line's labels.
constexpr float kScoreLabelCol = 3;
constexpr float kTimeLabelCol = 20;

constexpr float kCursorHidden = 0;

void FillSpriteTable(Game& game) {
  game.SetSprite(ShipKind::pt_boat, kMovingLeft, "<Pt");
  game.SetSprite(ShipKind::pt_boat, kMovingRight, "Pt>");
  game.SetSprite(ShipKind::pt_boat, kEraser, "   ");
  game.SetSprite(ShipKind::submarine, kMovingLeft, "<Sub+");
  game.SetSprite(ShipKind::submarine, kMovingRight, "+Sub>");
  game.SetSprite(ShipKind::submarine, kEraser, "     ");
  game.SetSprite(ShipKind::tanker, kMovingLeft, "\\Tanker/");
  game.SetSprite(ShipKind::tanker, kMovingRight, "\\Tanker/");
  game.SetSprite(ShipKind::tanker, kEraser, "        ");
}

// Only the seconds of the time of day seed the numbers: "10:15:07" gives 7.
void SeedFromTimeOfDay(Game& game) {
  const std::string time = game.ClockTimeString();
  game.RandomSeed(std::atoi(time.substr(time.size() - 2).c_str()));
}

// In this order: a handler may run between any two of these steps, so the
// order decides what a key handled meanwhile leaves behind (a cursor key
// handled after sight_step is set moves the sight from the first frame).
void SetStartingState(Game& game) {
  const GameState& s = game.state();
  game.Set(&GameState::sight_armed, kSightArmed);
  game.Set(&GameState::sight_col, kStartingSightCol);
  game.Set(&GameState::sight_step, 0.0f);
  SeedFromTimeOfDay(game);
  game.Set(&GameState::sight_empty, kSightEmpty);
  game.Set(&GameState::ship_row, kNoShipRow);
  // One operation: F10 handled after it fires from a ready torpedo.
  game.Indivisibly([&] {
    game.Set(&GameState::sight_shape, s.sight_armed);
    game.Set(&GameState::torpedo_live, 0.0f);
  });
  game.Set(&GameState::torpedo_shape, kTorpedo);
  game.Set(&GameState::random_arg, 1.0f);
  game.Set(&GameState::time_left, kStartingTime);
  game.Set(&GameState::score, 0.0f);
  game.Set(&GameState::bonus_count, 0.0f);
}

// "score  " and the first score in bright white, then "Time"; the clock's
// value comes with the first frame.
void DrawTopLine(Game& game) {
  game.ConsoleLocate(kTopRow, kScoreLabelCol);
  game.ConsolePrint("score  ", LineEnd::kNo);
  game.ConsoleSetColor(kBrightWhite, kBlack);
  game.ConsolePrint("0", LineEnd::kYes);
  game.ConsoleSetColor(kGrey, kBlack);
  game.ConsoleLocate(kTopRow, kTimeLabelCol);
  game.ConsolePrint("Time", LineEnd::kYes);
}

void DrawBottomLine(Game& game) {
  game.ConsoleLocate(kBottomRow, 1);
  for (float col = 1; col <= kPlayfieldColumns; ++col)
    game.ConsolePrint(kBottomLineChar, LineEnd::kNo);
}

// The instructions give way to the playfield's fixed parts, cursor hidden.
void DrawPlayfield(Game& game) {
  game.ConsoleLocate(kTopRow, 1, kCursorHidden);
  game.ConsoleClear();
  DrawTopLine(game);
  DrawBottomLine(game);
}

}  // namespace

void StartGame(Game& game) {
  game.TellGameBegins();
  game.ConsoleClear();
  FillSpriteTable(game);
  BindTrappedKeys(game);
  SetStartingState(game);
  game.ConsoleSetColor(kBrightWhite, kBlack);
  ShowInstructions(game);
  game.ConsoleSetColor(kGrey, kBlack);
  DrawPlayfield(game);
  EnableTrappedKeys(game);
  FrameLoop(game);
}

}  // namespace korvand::game
