/*
 * Takes one ASCII byte or one whole UTF-8 character at a time from the front of the text.
 * CharacterLength decides whether the bytes there form a character; VisibleText then copies or
 * escapes it, or escapes a single byte when they form none.
 */
#include "app/scores/visible_text.h"

#include <cstdio>

namespace korvand::scores {

namespace {

std::string Escaped(const char* form, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, form, value);
  return text;
}

// The length of the well-formed UTF-8 character at the start of `text`
// (overlong forms, surrogates and values past U+10FFFF are not), or 0.
std::size_t CharacterLength(std::string_view text, unsigned& code) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned least = 0;
  // c0 and c1 could only begin overlong forms, and f5 and up only values past the limit. For e2 82
  // ac the code grows from 0x2 through 0x82 to 0x20ac.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1fu, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0fu, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0u) != 0x80u)
      return 0;
    code = (code << 6) | (next & 0x3fu);
  }
  // e0 80 80 decodes to 0, below the least of 0x800, and so is refused as overlong.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    return 0;
  return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f)
        shown += Escaped("\\x%02x", byte);
      else if (byte == '\\')
        shown += "\\\\";
      else
        shown += static_cast<char>(byte);
      text.remove_prefix(1);
      continue;
    }
    unsigned code = 0;
    const std::size_t length = CharacterLength(text, code);
    // Only one byte is dropped, so a cut-off e2 before "(" shows as "\xe2(" and the bracket is
    // kept.
    if (length == 0) {
      shown += Escaped("\\x%02x", byte);
      text.remove_prefix(1);
    } else if (code < 0xa0) {
      shown += Escaped("\\u%04x", code);
      text.remove_prefix(length);
    } else {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return shown;
}

}  // namespace korvand::scores
