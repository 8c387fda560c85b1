#include "hosts/terminal/glyphs.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace korvand::hosts {

namespace {

// Index: the code. 0 to 31 and 127 are the picture glyphs the display shows
// for the control codes; 32 to 126 are ASCII; 255 is the no-break space.
constexpr std::u32string_view kUnicode =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"        // 0x00
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"        // 0x10
    U" !\"#$%&'()*+,-./"       // 0x20
    U"0123456789:;<=>?"        // 0x30
    U"@ABCDEFGHIJKLMNO"        // 0x40
    U"PQRSTUVWXYZ[\\]^_"       // 0x50
    U"`abcdefghijklmno"        // 0x60
    U"pqrstuvwxyz{|}~⌂"        // 0x70
    U"ÇüéâäàåçêëèïîìÄÅ"        // 0x80
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 0x90
    U"áíóúñÑªº¿⌐¬½¼¡«»"        // 0xA0
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // 0xB0
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // 0xC0
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // 0xD0
    U"αßΓπΣσµτΦΘΩδ∞φε∩"        // 0xE0
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // 0xF0
static_assert(kUnicode.size() == 256);

// Stand-ins for a terminal that cannot show Unicode: letters lose their
// accents, lines become - = | and +, shades and blocks keep their weight.
constexpr char kAscii[] =
    " @@****.#o#mf***"   // 0x00
    "><|!PS_|^v><L-^v"   // 0x10
    " !\"#$%&'()*+,-./"  // 0x20
    "0123456789:;<=>?"   // 0x30
    "@ABCDEFGHIJKLMNO"   // 0x40
    "PQRSTUVWXYZ[\\]^_"  // 0x50
    "`abcdefghijklmno"   // 0x60
    "pqrstuvwxyz{|}~^"   // 0x70
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--//!<>"   // 0xA0
    ".:#|++++++|+++++"   // 0xB0
    "++++-++++++++=++"   // 0xC0
    "+++++++++++#_[]\""  // 0xD0
    "aBGpSsutFOOd8fen"   // 0xE0
    "=+><()/~o..vn2# ";  // 0xF0
static_assert(sizeof kAscii == 257);

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  return kUnicode[code];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
  using Entry = std::pair<char32_t, std::uint8_t>;
  static const std::array<Entry, 255> sorted = [] {
    std::array<Entry, 255> entries{};
    for (int code = 1; code < 256; ++code)
      entries[code - 1] = {kUnicode[code], static_cast<std::uint8_t>(code)};
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), Entry{ch, 0});
  if (it == sorted.end() || it->first != ch)
    return std::nullopt;
  return it->second;
}

char Cp437ToAscii(std::uint8_t code) {
  return kAscii[code];
}

}  // namespace korvand::hosts
