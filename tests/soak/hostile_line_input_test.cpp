// The line input under hostile typing: long lines, editing at both ends,
// quotes without an end, commas, control characters and keys no one asked
// for. A small model of the editor says what the line must hold after each
// key; the screen must show exactly that line and nothing else, and the
// item returned must follow the item rule.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "platform/line_input.h"
#include "platform/platform.h"

namespace korvand::soak {
namespace {

using platform::Key;
using platform::LineEnd;
using platform::Micros;
using platform::Screen;
namespace keys = platform::keys;

constexpr int kWidth = 80;
constexpr int kLastScrollingRow = 24;

// What the editor must hold: the text and the place where the next key acts.
struct EditorModel {
  std::string text;
  std::size_t caret = 0;
  std::size_t longest = 0;  // the longest the line has been: its echo never shrinks the scroll

  void Apply(Key key) {
    if (!key.extended) {
      if (key.code == 8 && caret > 0) {
        text.erase(--caret, 1);
      } else if (key.code == 27) {
        text.clear();
        caret = 0;
      } else if (key.code >= 32 && text.size() < platform::kMaxLineLength) {
        text.insert(caret++, 1, static_cast<char>(key.code));
      }
    } else if (key == keys::kDelete && caret < text.size()) {
      text.erase(caret, 1);
    } else if (key == keys::kLeft && caret > 0) {
      --caret;
    } else if (key == keys::kRight && caret < text.size()) {
      ++caret;
    } else if (key == keys::kHome) {
      caret = 0;
    } else if (key == keys::kEnd) {
      caret = text.size();
    }
    longest = std::max(longest, text.size());
  }
};

// The item rule: blanks skipped; a quoted text up to its closing quote
// (or the end), with anything but blanks after it asking again; otherwise
// the text up to a comma, trailing blanks trimmed, a comma asking again.
struct Item {
  std::string text;
  bool asks_again = false;
};
Item ItemOf(const std::string& line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos)
    return {};
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string::npos)
      return {line.substr(i + 1), false};
    return {line.substr(i + 1, close - i - 1),
            line.find_first_not_of(' ', close + 1) != std::string::npos};
  }
  const std::size_t comma = line.find(',', i);
  std::string text = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
  text.erase(text.find_last_not_of(' ') + 1);
  return {text, comma != std::string::npos};
}

Key RandomHostileKey(std::mt19937_64& rng) {
  static const std::vector<Key> kEdits = {keys::kBackspace, keys::kDelete, keys::kHome,  keys::kEnd,
                                          keys::kLeft,      keys::kRight,  keys::kEscape};
  static const std::vector<Key> kUnknown = {keys::kF1,    keys::kF10,     keys::kUp,
                                            keys::kDown,  keys::kInsert,  keys::kPageUp,
                                            Key::Scan(0), Key::Scan(255), Key::Scan(0x85)};
  const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
  auto any = [&](const std::vector<Key>& keys) {
    return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)];
  };
  if (pick < 8)
    return any(kEdits);
  if (pick < 14) {
    // The control characters a keyboard can send, Enter aside.
    int code = std::uniform_int_distribution<int>(0, 31)(rng);
    return Key::Char(static_cast<std::uint8_t>(code == 13 ? 10 : code));
  }
  if (pick < 18)
    return any(kUnknown);
  if (pick < 26)
    return Key::Char(pick < 22 ? '"' : ',');
  if (pick < 32)
    return keys::kSpace;
  return Key::Char(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(33, 255)(rng)));
}

// A prompt somewhere on the screen, then the line input, on a platform of
// its own; each key arrives at its own virtual time, so the screen is shown
// once before every key.
class HostileLine : public ::testing::Test {
 protected:
  HostileLine() : platform_(host_, {}) { host_.RecordScreens(true); }

  void Prompt(int row, int col, const std::string& text) {
    platform_.ConsoleSetColor(15, 0);
    platform_.ConsoleLocate(row, col);
    platform_.ConsolePrint(text, LineEnd::kNo);
  }
  void Type(const std::vector<Key>& keys) {
    for (Key key : keys)
      host_.PressAt(next_time_ += 1000, key);
  }

  hosts::ScriptedHost host_;
  platform::Platform platform_;
  Micros next_time_ = 0;
};

// Where the line's cells lie: from the cell after "? ", row by row, moved up
// by the rows that scrolled away while the longest echo needed them.
struct Layout {
  int first;    // screen position of the line's first cell, counted from 0 at row 1 column 1
  int scrolls;  // rows scrolled by the echo

  int Row(std::size_t i) const { return (first + static_cast<int>(i)) / kWidth + 1 - scrolls; }
  int Col(std::size_t i) const { return (first + static_cast<int>(i)) % kWidth + 1; }
};
Layout LayoutFor(int prompt_end_row, int prompt_end_col, std::size_t longest) {
  const int first = (prompt_end_row - 1) * kWidth + prompt_end_col - 1;
  const int last_row = longest == 0 ? 1 : (first + static_cast<int>(longest) - 1) / kWidth + 1;
  return {first, std::max(0, last_row - kLastScrollingRow)};
}

// The screen shows the prompt, "? " and the model's text in the prompt's
// colour, the cursor where the next key acts, and nothing else at all.
std::string CheckEcho(const Screen& screen, const std::string& prompt, int prompt_row,
                      int prompt_col, const EditorModel& model) {
  const std::string before = prompt + "? ";
  const int prompt_at = (prompt_row - 1) * kWidth + prompt_col - 1;
  const int end = prompt_at + static_cast<int>(before.size());
  const Layout layout = LayoutFor(end / kWidth + 1, end % kWidth + 1, model.longest);
  std::vector<std::vector<int>> expected(Screen::kRows + 1, std::vector<int>(kWidth + 1, ' '));
  for (std::size_t i = 0; i < before.size(); ++i) {
    const int at = prompt_at + static_cast<int>(i);
    const int row = at / kWidth + 1 - layout.scrolls;
    if (row >= 1)
      expected[row][at % kWidth + 1] = static_cast<unsigned char>(before[i]);
  }
  for (std::size_t i = 0; i < model.text.size(); ++i)
    expected[layout.Row(i)][layout.Col(i)] = static_cast<unsigned char>(model.text[i]);
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= kWidth; ++col) {
      const auto& cell = screen.at(row, col);
      if (cell.ch != expected[row][col] || (cell.ch != ' ' && cell.fg != 15))
        return "cell " + std::to_string(row) + "," + std::to_string(col) + " shows " +
               std::to_string(cell.ch) + " in " + std::to_string(cell.fg) + ", not " +
               std::to_string(expected[row][col]) + ", for the line [" + model.text + "]";
    }
  }
  int cursor_row = layout.Row(0), cursor_col = layout.Col(0);
  if (model.caret < model.text.size()) {
    cursor_row = layout.Row(model.caret);
    cursor_col = layout.Col(model.caret);
  } else if (!model.text.empty()) {
    cursor_row = layout.Row(model.text.size() - 1);
    cursor_col = layout.Col(model.text.size() - 1) + 1;
  } else if (end % kWidth == 0) {
    cursor_row = layout.Row(0) - 1;  // "? " ended in the last column: the lazy wrap
    cursor_col = kWidth + 1;
  }
  if (!screen.cursor_visible || screen.cursor_row != cursor_row || screen.cursor_col != cursor_col)
    return "cursor at " + std::to_string(screen.cursor_row) + "," +
           std::to_string(screen.cursor_col) + (screen.cursor_visible ? "" : " hidden") +
           ", not at " + std::to_string(cursor_row) + "," + std::to_string(cursor_col) +
           " for caret " + std::to_string(model.caret) + " in [" + model.text + "]";
  return "";
}

TEST_F(HostileLine, RandomTypingShowsOnlyWhatWasTypedAndGivesTheItem) {
  const std::uint64_t seed = 7'301;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 60; ++round) {
    hosts::ScriptedHost host;
    platform::Platform platform(host, {});
    host.RecordScreens(true);
    const std::string prompt = round % 2 ? "try again? (Y/N)" : "";
    const int row = std::uniform_int_distribution<int>(1, 24)(rng);
    // The prompt and "? " fit in the row, ending in column 80 at the latest.
    const int col =
        std::uniform_int_distribution<int>(1, 79 - static_cast<int>(prompt.size()))(rng);
    platform.ConsoleSetColor(15, 0);
    platform.ConsoleLocate(row, col);
    platform.ConsolePrint(prompt, LineEnd::kNo);

    std::vector<Key> typed;
    const int length = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                           ? std::uniform_int_distribution<int>(250, 400)(rng)
                           : std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < length; ++i)
      typed.push_back(RandomHostileKey(rng));
    Micros at = 0;
    for (Key key : typed)
      host.PressAt(at += 1000, key);
    host.PressAt(at += 1000, keys::kEnter);
    for (char c : std::string("ok\r"))
      host.PressAt(at += 1000, Key::Char(static_cast<std::uint8_t>(c)));

    std::string returned;
    ASSERT_NO_THROW(returned = platform.ConsoleReadLine()) << "round " << round;
    EditorModel model;
    const auto& shown = host.shown();
    ASSERT_GE(shown.size(), typed.size() + 1) << "round " << round;
    for (std::size_t k = 0; k <= typed.size(); ++k) {
      const std::string problem = CheckEcho(shown[k].screen, prompt, row, col, model);
      ASSERT_EQ(problem, "") << "seed " << seed << " round " << round << " after " << k << " keys";
      if (k < typed.size())
        model.Apply(typed[k]);
    }
    const Item item = ItemOf(model.text);
    EXPECT_EQ(returned, item.asks_again ? "ok" : item.text)
        << "round " << round << " line [" << model.text << "]";
    EXPECT_FALSE(platform.screen().cursor_visible);
  }
}

TEST_F(HostileLine, AFullLineTakesNoMoreAtEitherEndUntilACharacterGoes) {
  Prompt(2, 3, "try again? (Y/N)");
  std::vector<Key> typed(300, Key::Char('y'));
  typed.push_back(keys::kHome);
  typed.push_back(Key::Char('X'));  // full: nothing goes in at the start
  typed.push_back(keys::kDelete);   // the first 'y' goes
  typed.push_back(Key::Char('n'));  // and now there is room
  typed.push_back(keys::kEnd);
  typed.push_back(Key::Char('Z'));  // full again: nothing at the end
  typed.push_back(keys::kEnter);
  Type(typed);
  EXPECT_EQ(platform_.ConsoleReadLine(), "n" + std::string(254, 'y'));
}

TEST_F(HostileLine, EditingPastEitherEndChangesNothing) {
  Type({keys::kBackspace, keys::kLeft, keys::kHome, keys::kDelete, Key::Char('a'), Key::Char('b'),
        keys::kEnd, keys::kDelete, keys::kRight, keys::kRight, Key::Char('c'), keys::kHome,
        keys::kBackspace, keys::kLeft, Key::Char('<'), keys::kEnter});
  EXPECT_EQ(platform_.ConsoleReadLine(), "<abc");
}

struct QuotedCase {
  const char* typed;
  const char* item;  // what the line input finally gives
  bool asks_again;   // "Redo from start" before "ok" is taken
};

class QuotesAndCommas : public HostileLine, public ::testing::WithParamInterface<QuotedCase> {};

TEST_P(QuotesAndCommas, FollowTheItemRule) {
  std::vector<Key> typed;
  for (const char* c = GetParam().typed; *c; ++c)
    typed.push_back(Key::Char(static_cast<std::uint8_t>(*c)));
  typed.push_back(keys::kEnter);
  for (char c : std::string("ok\r"))
    typed.push_back(Key::Char(static_cast<std::uint8_t>(c)));
  Prompt(2, 3, "try again? (Y/N)");
  Type(typed);
  EXPECT_EQ(platform_.ConsoleReadLine(), GetParam().asks_again ? "ok" : GetParam().item);
  std::string row3;
  for (int col = 1; col <= 15; ++col)
    row3 += static_cast<char>(platform_.screen().at(3, col).ch);
  EXPECT_EQ(row3 == "Redo from start", GetParam().asks_again) << "row 3 [" << row3 << "]";
}

INSTANTIATE_TEST_SUITE_P(Lines, QuotesAndCommas,
                         ::testing::Values(QuotedCase{"\"never closed, with a comma",
                                                      "never closed, with a comma", false},
                                           QuotedCase{"\"", "", false},
                                           QuotedCase{"  \"  spaced  \"  ", "  spaced  ", false},
                                           QuotedCase{"\"a\"b", "", true},
                                           QuotedCase{"\"a\",", "", true},
                                           QuotedCase{",,,,", "", true}, QuotedCase{"y,", "", true},
                                           QuotedCase{"yes\"", "yes\"", false},
                                           QuotedCase{"\"y\"\"", "", true},
                                           QuotedCase{"   ", "", false}));

// Every code below 32 the keyboard can deliver, Enter, Backspace and Escape
// aside, is no edit: nothing of it reaches the line or the screen.
TEST_F(HostileLine, ControlCharactersLeaveNoTrace) {
  std::vector<Key> typed{Key::Char('a')};
  for (int code = 0; code < 32; ++code) {
    if (code != 8 && code != 13 && code != 27)
      typed.push_back(Key::Char(static_cast<std::uint8_t>(code)));
  }
  typed.push_back(Key::Char('b'));
  typed.push_back(keys::kEnter);
  Prompt(21, 1, "           Press RETURN key to begin");
  Type(typed);
  EXPECT_EQ(platform_.ConsoleReadLine(), "ab");
  std::string row;
  for (int col = 37; col <= 80; ++col)
    row += static_cast<char>(platform_.screen().at(21, col).ch);
  EXPECT_EQ(row, "? ab" + std::string(40, ' '));
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= kWidth; ++c)
      EXPECT_GE(platform_.screen().at(r, c).ch, 32) << r << "," << c;
  }
}

}  // namespace
}  // namespace korvand::soak
