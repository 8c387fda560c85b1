/*
 * Reduces screens and tones to 64-bit hashes, fed byte by byte in a fixed order. ScreenDigester
 * either hashes all shown cells or combines one digest a row, which it keeps from call to call
 * along with the screen's mark, width and cursor.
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

std::uint64_t RowDigest(const Screen& screen, int row) {
  Fnv1a64 hash;
  const Screen::Row& cells = screen.row(row);
  // Columns count from 0 here, while at() in ScreenDigest counts them from 1.
  for (int col = 0; col < screen.width; ++col) {
    hash.Byte(cells[col].ch);
    hash.Byte(cells[col].fg);
    hash.Byte(cells[col].bg);
  }
  return hash.value();
}

std::uint64_t ScreenDigester::Digest(const Screen& screen) {
  if (!by_rows_)
    return ScreenDigest(screen);
  // Another width makes all kept row digests stale. The first call comes here too, as seen_width_
  // starts at 0.
  const bool every_row = screen.width != seen_width_;
  const bool cursor_moved = screen.cursor_row != seen_cursor_row_ ||
                            screen.cursor_col != seen_cursor_col_ ||
                            screen.cursor_visible != seen_cursor_visible_;
  if (!every_row && !cursor_moved && !screen.ChangedSince(seen_))
    return digest_;
  // After a cursor move alone, the kept rows stand and just the hash below is made anew.
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (every_row || screen.RowChangedSince(row, seen_))
      rows_[row - 1] = RowDigest(screen, row);
  }
  Fnv1a64 hash;
  hash.Byte(static_cast<std::uint8_t>(screen.width));
  hash.Byte(static_cast<std::uint8_t>(screen.cursor_row));
  hash.Byte(static_cast<std::uint8_t>(screen.cursor_col));
  hash.Byte(screen.cursor_visible ? 1 : 0);
  for (const std::uint64_t row : rows_)
    hash.Number(row, 8);
  seen_ = screen.mark();
  seen_width_ = screen.width;
  seen_cursor_row_ = screen.cursor_row;
  seen_cursor_col_ = screen.cursor_col;
  seen_cursor_visible_ = screen.cursor_visible;
  digest_ = hash.value();
  return digest_;
}

void ToneDigest::Tone(long step, const platform::Tone& tone) {
  // The leading letter tells a tone's 21 bytes from a stop's 9. Both add to the count.
  hash_.Byte('T');
  hash_.Number(static_cast<std::uint64_t>(step), 8);
  hash_.Number(static_cast<std::uint64_t>(tone.frequency), 4);
  hash_.Number(static_cast<std::uint64_t>(tone.length), 8);
  ++count_;
}

void ToneDigest::Stop(long step) {
  hash_.Byte('S');
  hash_.Number(static_cast<std::uint64_t>(step), 8);
  ++count_;
}

}  // namespace korvand::platform
