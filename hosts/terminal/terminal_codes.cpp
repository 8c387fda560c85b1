/*
 * Expands a capability with its parameters through tiparm and returns it as a string of its own,
 * with the padding marks taken out; an empty capability gives an empty string without reaching
 * tiparm.
 */
#include "hosts/terminal/terminal_codes.h"

#include <curses.h>

#include <algorithm>

namespace korvand::hosts {

namespace {

// Padding ("$<5>") is for terminals that need time; the bytes go out
// unpadded, as every emulator takes them.
std::string WithoutPadding(const char* expanded) {
  std::string text;
  if (expanded == nullptr)
    return text;
  for (const char* p = expanded; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>')
        ++end;
      // Only a closed mark is dropped: "ab$<5>c" gives "abc", the loop's ++p stepping past the
      // '>', while an unclosed "ab$<5" is kept whole.
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

}  // namespace

std::string Expand(const std::string& capability) {
  if (capability.empty())
    return {};
  return WithoutPadding(tiparm(capability.c_str()));
}

std::string Expand(const std::string& capability, int first) {
  if (capability.empty())
    return {};
  return WithoutPadding(tiparm(capability.c_str(), first));
}

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty())
    return {};
  return WithoutPadding(tiparm(capability.c_str(), first, second));
}

}  // namespace korvand::hosts
