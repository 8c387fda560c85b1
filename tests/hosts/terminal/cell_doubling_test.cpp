/*
 * Checks which glyph fills the second column when a 40-column cell is shown two columns wide.
 * RightHalfOf picks it from the CP437 code of the first: the glyph itself, a horizontal line or a
 * blank. Three tests compare codes directly, and the last sends whole rows through Doubled to see
 * that the pieces join.
 */
#include "hosts/terminal/cell_doubling.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/glyphs.h"

namespace korvand::hosts {
namespace {

// The terminal columns that a row of 40-column cells becomes.
std::u32string Doubled(const std::u32string& cells) {
  std::u32string shown;
  for (char32_t glyph : cells) {
    // The result is dereferenced unchecked, so the rows passed in may hold only glyphs that CP437
    // has.
    const std::uint8_t code = *UnicodeToCp437(glyph);
    shown += glyph;
    shown += Cp437ToUnicode(RightHalfOf(code));
  }
  return shown;
}

TEST(CellDoubling, ShadesAndBlocksFillBothColumns) {
  for (int code : {176, 177, 178, 219, 220, 221, 222, 223})
    EXPECT_EQ(RightHalfOf(static_cast<std::uint8_t>(code)), code) << "code " << code;
}

TEST(CellDoubling, LinesRunOnToTheRight) {
  // ┌ └ ─ ┬ ┴ ├ ┼, and ╓ ╙ ╟ ╫ whose horizontal stroke is single
  for (int code : {218, 192, 196, 194, 193, 195, 197, 214, 211, 199, 215})
    EXPECT_EQ(RightHalfOf(static_cast<std::uint8_t>(code)), 196) << "code " << code;
  // ╔ ╚ ═ ╦ ╩ ╠ ╬, and ╒ ╘ ╞ ╪ whose horizontal stroke is double
  for (int code : {201, 200, 205, 203, 202, 204, 206, 213, 212, 198, 216})
    EXPECT_EQ(RightHalfOf(static_cast<std::uint8_t>(code)), 205) << "code " << code;
}

TEST(CellDoubling, GlyphsThatEndAtTheRightAreFollowedByABlank) {
  // ┐ ┘ │ ┤ ║ ╗ ╝ ╣ ╕ ╖
  for (int code : {191, 217, 179, 180, 186, 187, 188, 185, 184, 183})
    EXPECT_EQ(RightHalfOf(static_cast<std::uint8_t>(code)), 32) << "code " << code;
}

TEST(CellDoubling, OnlyShadesBoxesAndBlocksRunOn) {
  for (int code = 0; code < 256; ++code) {
    // Codes 176 to 223 have their own expectations above; the rest, letters and accented letters
    // included, must be followed by a blank.
    if (code >= 176 && code <= 223)
      continue;
    EXPECT_EQ(RightHalfOf(static_cast<std::uint8_t>(code)), 32) << "code " << code;
  }
}

TEST(CellDoubling, TheTitleBoxClosesAndItsLogoStaysWhole) {
  const std::u32string inside(35, U'─');
  // The corner ┌ becomes "┌─" and ┐ becomes "┐ ", so 39 cells give 78 columns and the top edge has
  // no gap.
  EXPECT_EQ(Doubled(U"░┌" + inside + U"┐░"), U"░░┌─" + std::u32string(70, U'─') + U"┐ ░░");
  EXPECT_EQ(Doubled(U"░└" + inside + U"┘░"), U"░░└─" + std::u32string(70, U'─') + U"┘ ░░");
  EXPECT_EQ(Doubled(U"│ ▄▄█"), U"│   ▄▄▄▄██");
  EXPECT_EQ(Doubled(U"KOR"), U"K O R ");
}

}  // namespace
}  // namespace korvand::hosts
