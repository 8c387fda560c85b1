/*
 * Paints a hit ship over with four ever lighter blocks, each held by a rising note.
 */
#include "game/operations.h"

namespace korvand::game {

namespace {

struct Shade {
  const char* glyph;
  const char* note;  // foreground: the shade stays on screen while it plays
};
constexpr Shade kExplosion[] = {
    {"\xDB", "mf o0 l64;d"},  // █
    {"\xB2", "mf o0 l64;e"},  // ▓
    {"\xB1", "mf o0 l64;f"},  // ▒
    {"\xB0", "mf o0 l64;g"},  // ░
};

}  // namespace

void ShowExplosion(Game& game) {
  const GameState& s = game.state();
  for (const Shade& shade : kExplosion) {
    // Printing moves the cursor, so every shade must return to the ship's left end.
    game.ConsoleLocate(s.torpedo_row, s.ship_col);
    // CheckHit sets ship_len beforehand: "<Pt" gives 3, so three glyphs.
    for (float i = 1; i <= s.ship_len; ++i)
      game.ConsolePrint(shade.glyph, LineEnd::kNo);
    game.MusicPlay(shade.note);
  }
}

}  // namespace korvand::game
