/*
 * Feeds a screen, or a game's sounds as they come, into an FNV-1a hash in a fixed order and at
 * fixed widths, so changing either makes digests already recorded fail to match.
 */
#include "platform/replay_digest.h"

namespace korvand::platform {

std::uint64_t ScreenDigest(const Screen& screen) {
  Fnv1a64 hash;
  hash.Byte(static_cast<std::uint8_t>(screen.width));
  hash.Byte(static_cast<std::uint8_t>(screen.cursor_row));
  hash.Byte(static_cast<std::uint8_t>(screen.cursor_col));
  hash.Byte(screen.cursor_visible ? 1 : 0);
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= screen.width; ++col) {
      const Cell& cell = screen.at(row, col);
      hash.Byte(cell.ch);
      hash.Byte(cell.fg);
      hash.Byte(cell.bg);
    }
  }
  return hash.value();
}

// The letter keeps tones and stops apart in the byte stream; the step takes 8 bytes even where
// long has 4.
void ToneDigest::Tone(long step, const platform::Tone& tone) {
  hash_.Byte('T');
  hash_.Number(static_cast<std::uint64_t>(step), 8);
  hash_.Number(static_cast<std::uint64_t>(tone.frequency), 4);
  hash_.Number(static_cast<std::uint64_t>(tone.length), 8);
  ++count_;
}

void ToneDigest::Stop(long step) {
  hash_.Byte('S');
  hash_.Number(static_cast<std::uint64_t>(step), 8);
  // A stop counts too, so count() covers every entry hashed.
  ++count_;
}

}  // namespace korvand::platform
