/*
 * Encodes one character in one to four bytes, the lead byte telling the length and each later byte
 * carrying six bits.
 */
#include "hosts/terminal/utf8.h"

namespace korvand::hosts {

std::string Utf8(char32_t ch) {
  std::string text;
  if (ch < 0x80) {
    text += static_cast<char>(ch);
  } else if (ch < 0x800) {
    text += static_cast<char>(0xC0 | (ch >> 6));
    text += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // For example U+2588 gives E2 96 88: the top four bits, then six, then six.
    text += static_cast<char>(0xE0 | (ch >> 12));
    text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (ch >> 18));
    text += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return text;
}

}  // namespace korvand::hosts
