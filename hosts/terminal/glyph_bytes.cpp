/*
 * Builds the table of bytes sent for each code page 437 character, UTF-8 where the glyph can be
 * shown and ASCII elsewhere.
 */
#include "hosts/terminal/glyph_bytes.h"

#include "hosts/terminal/glyphs.h"
#include "hosts/terminal/utf8.h"

namespace korvand::hosts {

GlyphBytes MakeGlyphBytes(bool (*shows)(char32_t glyph)) {
  GlyphBytes glyphs;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char32_t glyph = Cp437ToUnicode(c);
    glyphs.bytes[c] = shows(glyph) ? Utf8(glyph) : std::string(1, Cp437ToAscii(c));
    glyphs.same_as[c] = c;
    // Stopping at the first match makes same_as the lowest code with these bytes, so equal entries
    // mean equal output.
    for (int earlier = 0; earlier < code; ++earlier) {
      if (glyphs.bytes[earlier] == glyphs.bytes[c]) {
        glyphs.same_as[c] = static_cast<std::uint8_t>(earlier);
        break;
      }
    }
  }
  return glyphs;
}

}  // namespace korvand::hosts
