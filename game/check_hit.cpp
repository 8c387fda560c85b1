#include "game/colours.h"
#include "game/operations.h"
#include "game/playfield.h"

namespace korvand::game {

namespace {

constexpr float kBlank = 32;
constexpr float kBonusTime = 30;
// The sinking's tone: its pitch, and its length in clock ticks.
constexpr float kSinkingToneHz = 38;
constexpr float kSinkingToneTicks = 4;

float PointsFor(float ship_kind) {
  switch (static_cast<ShipKind>(static_cast<int>(ship_kind))) {
    case ShipKind::pt_boat:
      return 700;
    case ShipKind::submarine:
      return 300;
    case ShipKind::tanker:
      return 100;
  }
  return 0;
}

// At most one bonus a hit, tested from the highest limit down, so each of
// 3000, 6000 and 9000 adds time exactly once a game.
bool EarnsTimeBonus(const GameState& s) {
  return (s.bonus_count < 3 && s.score >= 9000) || (s.bonus_count < 2 && s.score >= 6000) ||
         (s.bonus_count < 1 && s.score >= 3000);
}

}  // namespace

void CheckHit(Game& game) {
  const GameState& s = game.state();
  const SpriteTable& sprites = game.sprites();
  if (s.torpedo_live == 0)
    return;
  // The screen is the collision map. The torpedo was drawn before the ship:
  // its own glyph means open water, and a blank means the ship's eraser
  // wiped it as the ship moved off, which is no hit either.
  const float seen = game.ConsoleCharAt(s.torpedo_row, s.torpedo_col);
  if (seen == static_cast<unsigned char>(s.torpedo_shape[0]) || seen == kBlank)
    return;

  game.Set(&GameState::ship_len, static_cast<float>(sprites.at(s.ship_kind, kMovingLeft).size()));
  game.ConsoleSetColor(kBrightWhite, kBlack);
  ShowExplosion(game);
  game.ConsoleLocate(s.torpedo_row, s.ship_col);
  game.ConsolePrint("         ", LineEnd::kYes);
  game.ToneSound(kSinkingToneHz, kSinkingToneTicks);
  // One operation: F10 handled after it fires from the launch row at once.
  game.Indivisibly([&] {
    game.Set(&GameState::torpedo_live, 0.0f);
    game.Set(&GameState::sight_shape, s.sight_armed);
  });
  game.ConsoleLocate(s.ship_row, s.ship_col);
  game.ConsolePrint(sprites.at(s.ship_kind, kEraser), LineEnd::kYes);
  game.Set(&GameState::ship_row, kNoShipRow);
  game.Set(&GameState::score, s.score + PointsFor(s.ship_kind));
  game.ConsoleLocate(kTopRow, kScoreCol);
  game.ConsolePrintNumber(s.score);
  game.ConsoleSetColor(kGrey, kBlack);
  if (EarnsTimeBonus(s)) {
    game.MusicPlay("mb o2 l8;bbb;l4;g");
    game.Set(&GameState::time_left, s.time_left + kBonusTime);
    game.Set(&GameState::bonus_count, s.bonus_count + 1);
  }
}

}  // namespace korvand::game
