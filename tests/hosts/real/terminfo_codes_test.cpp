// Real terminal descriptions as the renderer is given them, and its own
// expansion of every capability it uses against curses' for the same
// string, over the rows, columns and colours a picture can need.
#include "hosts/real/terminfo_codes.h"

#include <gtest/gtest.h>

#include <curses.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "hosts/terminal/expand_capability.h"
#include "tests/support/terminal_type_name.h"

namespace korvand::hosts {
namespace {

// Curses set up for one terminal type on /dev/null, its description the
// current one for as long as this lives; nothing where it is not installed.
class TerminfoEntry {
 public:
  // `screen_` starts as null and is set only if both streams open and `newterm` knows the type, so
  // each failure ends in the same state, which `loaded()` reports. `set_term` makes this
  // description the one that later terminfo lookups consult.
  explicit TerminfoEntry(const char* type)
      : output_(std::fopen("/dev/null", "w")), input_(std::fopen("/dev/null", "r")) {
    if (output_ != nullptr && input_ != nullptr)
      screen_ = newterm(type, output_, input_);
    if (screen_ != nullptr)
      set_term(screen_);
  }
  // The order matters: `endwin` acts on the current screen, `delscreen` then frees it, and the
  // streams are closed last because the screen writes through them until then.
  ~TerminfoEntry() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    for (std::FILE* file : {output_, input_}) {
      if (file != nullptr)
        std::fclose(file);
    }
  }
  // A copy would free the same screen and close the same streams a second time.
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  bool loaded() const { return screen_ != nullptr; }

 private:
  std::FILE* output_;
  std::FILE* input_;
  SCREEN* screen_ = nullptr;
};

// The values a capability's parameters take in a picture.
enum class Takes { kNothing, kRow, kColumn, kColour, kRowAndColumn, kTwoRows };

// Ties the name curses looks a string up by to the field that should hold the same string, and
// says which parameter values to try on it.
struct Capability {
  const char* name;
  std::string TerminalCodes::*code;
  Takes takes;
};

// `takes` must agree with the number of parameters the string expects. The relative moves (cuf,
// cub, cuu, cud) take a distance, tried over the same range as a column or row.
const Capability kCapabilities[] = {
    {"cup", &TerminalCodes::cursor_address, Takes::kRowAndColumn},
    {"hpa", &TerminalCodes::column_address, Takes::kColumn},
    {"vpa", &TerminalCodes::row_address, Takes::kRow},
    {"home", &TerminalCodes::cursor_home, Takes::kNothing},
    {"cr", &TerminalCodes::carriage_return, Takes::kNothing},
    {"cuf1", &TerminalCodes::cursor_right, Takes::kNothing},
    {"cub1", &TerminalCodes::cursor_left, Takes::kNothing},
    {"cuu1", &TerminalCodes::cursor_up, Takes::kNothing},
    {"cuf", &TerminalCodes::parm_right_cursor, Takes::kColumn},
    {"cub", &TerminalCodes::parm_left_cursor, Takes::kColumn},
    {"cuu", &TerminalCodes::parm_up_cursor, Takes::kRow},
    {"cud", &TerminalCodes::parm_down_cursor, Takes::kRow},
    {"cud1", &TerminalCodes::cursor_down, Takes::kNothing},
    {"ri", &TerminalCodes::scroll_reverse, Takes::kNothing},
    {"ht", &TerminalCodes::tab, Takes::kNothing},
    {"cbt", &TerminalCodes::back_tab, Takes::kNothing},
    {"clear", &TerminalCodes::clear_screen, Takes::kNothing},
    {"sgr0", &TerminalCodes::exit_attribute_mode, Takes::kNothing},
    {"bold", &TerminalCodes::enter_bold_mode, Takes::kNothing},
    {"blink", &TerminalCodes::enter_blink_mode, Takes::kNothing},
    {"rmul", &TerminalCodes::exit_underline_mode, Takes::kNothing},
    {"setaf", &TerminalCodes::set_a_foreground, Takes::kColour},
    {"setab", &TerminalCodes::set_a_background, Takes::kColour},
    {"op", &TerminalCodes::orig_pair, Takes::kNothing},
    {"civis", &TerminalCodes::cursor_invisible, Takes::kNothing},
    {"cnorm", &TerminalCodes::cursor_normal, Takes::kNothing},
    {"smcup", &TerminalCodes::enter_ca_mode, Takes::kNothing},
    {"rmcup", &TerminalCodes::exit_ca_mode, Takes::kNothing},
    {"csr", &TerminalCodes::change_scroll_region, Takes::kTwoRows},
};

// Inclusive limits, counted from 0: cup is tried with 31 * 201 = 6231 pairs, csr with 31 * 31 =
// 961, and a colour capability with 256 values.
constexpr int kLastRow = 30, kLastColumn = 200, kLastColour = 255;

// Each inner list is one call's parameters, in the order the capability takes them.
std::vector<std::vector<int>> ParametersFor(Takes takes) {
  std::vector<std::vector<int>> all;
  const auto each = [&](int last, auto add) {
    for (int n = 0; n <= last; ++n)
      add(n);
  };
  switch (takes) {
    case Takes::kNothing:
      // One empty list rather than no list: the test's loop then runs once, so a string without
      // parameters is compared too.
      all.push_back({});
      break;
    case Takes::kRow:
      each(kLastRow, [&](int row) { all.push_back({row}); });
      break;
    case Takes::kColumn:
      each(kLastColumn, [&](int col) { all.push_back({col}); });
      break;
    case Takes::kColour:
      each(kLastColour, [&](int colour) { all.push_back({colour}); });
      break;
    case Takes::kRowAndColumn:
      each(kLastRow, [&](int row) {
        each(kLastColumn, [&](int col) { all.push_back({row, col}); });
      });
      break;
    case Takes::kTwoRows:
      each(kLastRow, [&](int top) {
        // Pairs with the bottom above the top are included, since only the expanded text is
        // compared and nothing is sent to a terminal.
        each(kLastRow, [&](int bottom) { all.push_back({top, bottom}); });
      });
      break;
  }
  return all;
}

// The bytes as curses would send them to a terminal that needs no delays.
std::string CursesExpansion(const std::string& code, const std::vector<int>& p) {
  const auto at = [&](std::size_t i) { return i < p.size() ? p[i] : 0; };
  // `tiparm` returns a buffer that curses owns and may reuse, so the result is copied into a
  // string before the next call.
  const char* expanded = tiparm(code.c_str(), at(0), at(1), 0, 0, 0, 0, 0, 0, 0);
  static const std::regex kDelay(R"(\$<[0-9.*/]+>)");
  return std::regex_replace(expanded != nullptr ? expanded : "", kDelay, "");
}

// Makes control bytes readable in failure messages: escape, 0x1b, has high half 1 and low half 11,
// giving `\x1b`. The loop variable is unsigned so that bytes from 0x80 up do not give a negative
// index.
std::string Visible(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7f)
      text += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else
      text += static_cast<char>(c);
  }
  return text;
}

std::string Parameters(const std::vector<int>& p) {
  std::string text;
  for (int n : p)
    text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

class TerminfoCodes : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoCodes, AreReadAndExpandedAsCursesDoes) {
  // Must outlive every lookup and expansion below, which work on the current terminal.
  TerminfoEntry entry(GetParam());
  if (!entry.loaded())
    GTEST_SKIP() << GetParam() << " is not installed";
  const TerminalCodes codes = ReadTerminalCodes();
  EXPECT_FALSE(codes.cursor_address.empty());
  // `tigetnum` gives a negative number where the capability is absent or cancelled, which counts
  // as 0 colours here.
  EXPECT_EQ(codes.colours, std::max(0, tigetnum("colors")));
  int expansions = 0, mismatches = 0;
  for (const Capability& capability : kCapabilities) {
    const std::string& code = codes.*capability.code;
    const char* raw = tigetstr(capability.name);
    // `tigetstr` returns null for an absent string and -1 cast to a pointer for a name that is not
    // a string capability; neither may be read as text.
    const bool present = raw != nullptr && raw != reinterpret_cast<char*>(-1);
    EXPECT_EQ(code, present ? raw : "") << capability.name;
    if (code.empty())
      continue;
    for (const std::vector<int>& p : ParametersFor(capability.takes)) {
      // The call's form follows the list's size, so our expansion gets exactly as many parameters
      // as the capability takes.
      const std::string ours = p.empty()       ? ExpandCapability(code)
                               : p.size() == 1 ? ExpandCapability(code, {p[0]})
                                               : ExpandCapability(code, {p[0], p[1]});
      const std::string theirs = CursesExpansion(code, p);
      ++expansions;
      // `mismatches` rises only when the texts differ, and only the first five for a terminal type
      // are printed, so one fault in cup cannot flood the log with thousands of lines. The check
      // after the loops reports the full count.
      if (ours != theirs && ++mismatches <= 5) {
        ADD_FAILURE() << capability.name << " \"" << Visible(code) << "\" (" << Parameters(p)
                      << "): \"" << Visible(ours) << "\", curses \"" << Visible(theirs) << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << expansions << " expansions";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoCodes,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color",
                                           "screen", "linux", "rxvt-unicode-256color", "vt100",
                                           "vt220", "ansi", "putty"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so a type such as `xterm-256color` cannot be used as it
                           // stands.
                           return test_support::TerminalTypeName(info.param);
                         });

}  // namespace
}  // namespace korvand::hosts
