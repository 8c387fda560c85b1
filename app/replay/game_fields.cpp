/*
 * Converts the game's state to named words and back without loss. Two tables pair each name with a
 * pointer to the GameState member it stands for, and both SaveFields and RestoreFields walk these
 * tables, so a row added there is both saved and restored. The first letter of a word tells its
 * kind: "f" for a number, "x" for a text.
 */
#include "app/replay/game_fields.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace korvand::replay {

namespace {

using game::GameState;
using game::Text;

// The member pointer lets one loop reach any float of GameState; TextField does the same for
// texts.
struct NumberField {
  const char* name;
  float GameState::*field;
};
struct TextField {
  const char* name;
  Text GameState::*field;
};

// These names are written into recordings and looked up on restoring: after a renaming, a record
// with the old name is refused.
constexpr NumberField kNumbers[] = {
    {"sight_col", &GameState::sight_col},       {"sight_step", &GameState::sight_step},
    {"torpedo_live", &GameState::torpedo_live}, {"torpedo_row", &GameState::torpedo_row},
    {"torpedo_col", &GameState::torpedo_col},   {"ship_row", &GameState::ship_row},
    {"ship_col", &GameState::ship_col},         {"ship_step", &GameState::ship_step},
    {"ship_kind", &GameState::ship_kind},       {"ship_heading", &GameState::ship_heading},
    {"ship_len", &GameState::ship_len},         {"random_arg", &GameState::random_arg},
    {"time_left", &GameState::time_left},       {"score", &GameState::score},
    {"bonus_count", &GameState::bonus_count},
};
constexpr TextField kTexts[] = {
    {"sight_armed", &GameState::sight_armed},
    {"sight_empty", &GameState::sight_empty},
    {"sight_shape", &GameState::sight_shape},
    {"torpedo_shape", &GameState::torpedo_shape},
};

// A number as the eight hex digits of its bits, "f" first: exact, and read
// the same whatever the locale's decimal point.
std::string NumberWord(float value) {
  // The bits are copied with memcpy, as reading a float through an integer pointer is undefined.
  // For example, 1.0 becomes "f3f800000".
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char word[12];
  std::snprintf(word, sizeof word, "f%08x", static_cast<unsigned>(bits));
  return word;
}

// A text as "x" and two hex digits a byte; "x" alone is the empty text.
std::string TextWord(const Text& text) {
  std::string word = "x";
  for (const char c : text) {
    char pair[3];
    // Through unsigned char first: a negative char would otherwise widen to eight digits, such as
    // ffffffe9 in place of e9.
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    word += pair;
  }
  return word;
}

// std::from_chars stops quietly at the first character that is no hex digit, so the end is
// compared too: "1g" fails rather than reading as 1.
bool HexNumber(std::string_view digits, std::uint32_t& value) {
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return error == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
         digits[0] != '-' && digits[0] != '+';
}

bool ReadNumber(std::string_view word, float& value) {
  std::uint32_t bits = 0;
  if (word.size() != 9 || word[0] != 'f' || !HexNumber(word.substr(1), bits))
    return false;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool ReadText(std::string_view word, Text& text) {
  // A valid word has odd length, the "x" plus whole pairs: "x4142" is 5 long and reads as "AB".
  if (word.empty() || word[0] != 'x' || word.size() % 2 != 1)
    return false;
  text.clear();
  for (std::size_t i = 1; i < word.size(); i += 2) {
    std::uint32_t byte = 0;
    if (!HexNumber(word.substr(i, 2), byte))
      return false;
    text.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

std::vector<platform::RecordedField> SaveFields(const GameState& state) {
  std::vector<platform::RecordedField> fields;
  for (const TextField& f : kTexts)
    fields.push_back({f.name, TextWord(state.*f.field)});
  for (const NumberField& f : kNumbers)
    fields.push_back({f.name, NumberWord(state.*f.field)});
  return fields;
}

// Fields are applied as they are read, so on false the earlier ones are already set. A name given
// twice keeps its last value, and a field absent from the list stays as the game has it.
bool RestoreFields(game::Game& game, const std::vector<platform::RecordedField>& fields) {
  for (const platform::RecordedField& recorded : fields) {
    bool known = false;
    for (const TextField& f : kTexts) {
      Text text;
      if (recorded.name == f.name) {
        if (!ReadText(recorded.value, text))
          return false;
        game.Set(f.field, std::move(text));
        known = true;
      }
    }
    for (const NumberField& f : kNumbers) {
      float number = 0;
      if (recorded.name == f.name) {
        if (!ReadNumber(recorded.value, number))
          return false;
        game.Set(f.field, number);
        known = true;
      }
    }
    if (!known)
      return false;
  }
  return true;
}

}  // namespace korvand::replay
