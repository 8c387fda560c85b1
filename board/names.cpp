/*
 * Turns raw text into the name shown and the key compared, or refuses it: blanks are trimmed
 * first, then length and characters checked.
 */
#include "board/names.h"

namespace korvand::board {

std::optional<Name> CheckName(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() > kMaxNameLength)
    return std::nullopt;
  Name name{std::string(text), std::string(text)};
  // One pass both checks and lowers, so " Bob " gives shown "Bob" and key "bob".
  for (char& c : name.key) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool allowed =
        letter || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.';
    if (!allowed)
      return std::nullopt;
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace korvand::board
