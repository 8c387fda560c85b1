#include "hosts/terminal/cell_doubling.h"

#include <string_view>

#include "hosts/terminal/glyphs.h"

namespace korvand::hosts {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kSingleLine = 196;  // ─
constexpr std::uint8_t kDoubleLine = 205;  // ═

// Glyphs that fill their cell across, so the right half is the same again.
constexpr std::u32string_view kFilling = U"░▒▓█▄▌▐▀";
// Glyphs whose single or double horizontal line leaves the cell to the right.
constexpr std::u32string_view kSingleToTheRight = U"─└┌├┬┴┼╟╨╥╙╓╫";
constexpr std::u32string_view kDoubleToTheRight = U"═╚╔╠╦╩╬╞╧╤╘╒╪";

}  // namespace

std::uint8_t RightHalfOf(std::uint8_t code) {
  const char32_t glyph = Cp437ToUnicode(code);
  if (kFilling.find(glyph) != std::u32string_view::npos)
    return code;
  if (kSingleToTheRight.find(glyph) != std::u32string_view::npos)
    return kSingleLine;
  if (kDoubleToTheRight.find(glyph) != std::u32string_view::npos)
    return kDoubleLine;
  return kBlank;
}

}  // namespace korvand::hosts
