// A platform on the scripted host, and ways to read the screen back.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "hosts/scripted/scripted_host.h"
#include "platform/platform.h"

namespace korvand::platform {

// Readable failures for the values the tests compare.
inline void PrintTo(const Tone& tone, std::ostream* os) {
  *os << "Tone{start " << tone.start << ", length " << tone.length << ", " << tone.frequency
      << " Hz}";
}
inline void PrintTo(const Cell& cell, std::ostream* os) {
  *os << "Cell{" << int{cell.ch} << ", " << int{cell.fg} << " on " << int{cell.bg} << "}";
}

}  // namespace korvand::platform

namespace korvand::platform::testing {

// The characters of a row, columns `from` to `to`.
inline std::string RowText(const Screen& screen, int row, int from = 1, int to = 0) {
  if (to == 0) {
    to = screen.width;
  }
  std::string text;
  for (int col = from; col <= to; ++col) {
    text.push_back(static_cast<char>(screen.at(row, col).ch));
  }
  return text;
}

// A row's text without the blanks at its end.
inline std::string RowTrimmed(const Screen& screen, int row) {
  std::string text = RowText(screen, row);
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

class PlatformTest : public ::testing::Test {
 protected:
  explicit PlatformTest(PlatformOptions options = {}) : platform_(host_, options) {}

  const Screen& screen() const { return platform_.screen(); }
  std::pair<int, int> Cursor() const { return {screen().cursor_row, screen().cursor_col}; }

  hosts::ScriptedHost host_;
  Platform platform_;
};

}  // namespace korvand::platform::testing
