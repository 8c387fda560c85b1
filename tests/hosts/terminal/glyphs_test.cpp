#include "hosts/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace korvand::hosts {
namespace {

// Starts at 1 because code 0 shares its glyph with 32 and reads back as 32. A glyph without a code
// gives an empty optional, which also fails the comparison.
TEST(Cp437Glyphs, EveryCodeReadsBackFromItsGlyph) {
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(UnicodeToCp437(glyph), code) << "code " << code;
  }
}

TEST(Cp437Glyphs, CodeZeroShowsAsTheBlankOf32) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
}

// Besides the codes below the blank, this bars DEL and the range 0x80 to 0x9f, which a terminal
// could obey instead of drawing. Code 127 passes because its glyph is the house, U+2302.
TEST(Cp437Glyphs, NoGlyphIsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_GE(glyph, U' ') << "code " << code;
    EXPECT_FALSE(glyph >= 0x7f && glyph < 0xa0) << "code " << code;
  }
}

TEST(Cp437Glyphs, GlyphsAreDistinctApartFromTheTwoBlanks) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code)
    glyphs.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  // A set drops duplicates, so 255 entries from 255 codes mean that no two share a glyph.
  EXPECT_EQ(glyphs.size(), 255u);
}

struct Known {
  int code;
  char32_t glyph;
};

class Cp437KnownGlyph : public ::testing::TestWithParam<Known> {};

TEST_P(Cp437KnownGlyph, ShowsAsItsUnicodeCharacter) {
  EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(GetParam().code)), GetParam().glyph);
}

// The picture glyphs of the control codes, the shades, the game's boxes and
// blocks, and a sample of the letters and signs above 127.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp437KnownGlyph,
    ::testing::Values(Known{1, U'☺'}, Known{2, U'☻'}, Known{3, U'♥'}, Known{7, U'•'},
                      Known{8, U'◘'}, Known{10, U'◙'}, Known{13, U'♪'}, Known{15, U'☼'},
                      Known{24, U'↑'}, Known{27, U'←'}, Known{31, U'▼'}, Known{65, U'A'},
                      Known{126, U'~'}, Known{127, U'⌂'}, Known{128, U'Ç'}, Known{130, U'é'},
                      Known{158, U'₧'}, Known{176, U'░'}, Known{177, U'▒'}, Known{178, U'▓'},
                      Known{179, U'│'}, Known{186, U'║'}, Known{191, U'┐'}, Known{192, U'└'},
                      Known{196, U'─'}, Known{205, U'═'}, Known{206, U'╬'}, Known{217, U'┘'},
                      Known{218, U'┌'}, Known{219, U'█'}, Known{220, U'▄'}, Known{221, U'▌'},
                      Known{222, U'▐'}, Known{223, U'▀'}, Known{224, U'α'}, Known{225, U'ß'},
                      Known{227, U'π'}, Known{236, U'∞'}, Known{248, U'°'}, Known{254, U'■'},
                      Known{255, U'\u00A0'}));

// The lookup takes a character, not a code: 0x80 is a control character here, although code 128
// exists. 0x110000 lies one past the end of Unicode and must be refused too.
TEST(Cp437Glyphs, CharactersOutsideTheCodePageHaveNoCode) {
  for (char32_t ch : {U'€', U'ł', U'漢', U'😀', char32_t{0x80}, char32_t{0x110000}})
    EXPECT_FALSE(UnicodeToCp437(ch).has_value()) << static_cast<unsigned>(ch);
}

TEST(AsciiStandIns, AreAllPrintableAscii) {
  for (int code = 0; code < 256; ++code) {
    const char c = Cp437ToAscii(static_cast<std::uint8_t>(code));
    // The lower bound also catches bytes above 127 where char is signed, since they are negative
    // there.
    EXPECT_TRUE(c >= 32 && c < 127) << "code " << code;
  }
}

TEST(AsciiStandIns, AsciiStandsForItself) {
  for (int code = 32; code < 127; ++code)
    EXPECT_EQ(Cp437ToAscii(static_cast<std::uint8_t>(code)), code);
}

TEST(AsciiStandIns, ShadesBlocksAndPicturesAreNeverBlank) {
  for (int code = 1; code < 32; ++code)
    EXPECT_NE(Cp437ToAscii(static_cast<std::uint8_t>(code)), ' ') << "code " << code;
  for (int code = 176; code < 224; ++code)
    EXPECT_NE(Cp437ToAscii(static_cast<std::uint8_t>(code)), ' ') << "code " << code;
}

struct StandIn {
  int code;
  char ascii;
};

class AsciiStandIn : public ::testing::TestWithParam<StandIn> {};

// Checked one way only, as there is no way back: 179 and 186 both become '|'.
TEST_P(AsciiStandIn, LooksLikeTheGlyph) {
  EXPECT_EQ(Cp437ToAscii(static_cast<std::uint8_t>(GetParam().code)), GetParam().ascii);
}

// Lines become - = | and corners +; letters lose their accents.
INSTANTIATE_TEST_SUITE_P(Table, AsciiStandIn,
                         ::testing::Values(StandIn{0, ' '}, StandIn{179, '|'}, StandIn{186, '|'},
                                           StandIn{196, '-'}, StandIn{205, '='}, StandIn{218, '+'},
                                           StandIn{191, '+'}, StandIn{192, '+'}, StandIn{217, '+'},
                                           StandIn{206, '+'}, StandIn{219, '#'}, StandIn{128, 'C'},
                                           StandIn{130, 'e'}, StandIn{142, 'A'}, StandIn{154, 'U'},
                                           StandIn{164, 'n'}, StandIn{225, 'B'},
                                           StandIn{255, ' '}));

}  // namespace
}  // namespace korvand::hosts
