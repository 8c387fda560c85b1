// The bytes of each glyph: UTF-8 where the terminal shows Unicode, else the
// ASCII stand-ins, and codes drawn alike known as one.
#include "hosts/terminal/glyph_bytes.h"

#include <gtest/gtest.h>

namespace korvand::hosts {
namespace {

bool AllUnicode(char32_t) {
  return true;
}
bool NoUnicode(char32_t) {
  return false;
}

TEST(GlyphBytes, CodesDrawnAlikeCompareEqual) {
  const GlyphBytes unicode = MakeGlyphBytes(AllUnicode);
  EXPECT_EQ(unicode.bytes[0xBA], "║");
  EXPECT_EQ(unicode.same_as[32], 0);  // 0 shows as a blank too
  EXPECT_EQ(unicode.same_as[0xBA], 0xBA);
  const GlyphBytes ascii = MakeGlyphBytes(NoUnicode);
  EXPECT_EQ(ascii.bytes[0xBA], "|");
  EXPECT_EQ(ascii.same_as[0xBA], ascii.same_as[0xB3]);  // ║ and │ are both |
  for (int code = 0; code < 256; ++code) {
    ASSERT_EQ(ascii.bytes[code].size(), 1u);
    EXPECT_EQ(ascii.bytes[ascii.same_as[code]], ascii.bytes[code]);
  }
}

}  // namespace
}  // namespace korvand::hosts
