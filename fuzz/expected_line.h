// What the line input must show and return for the keys it takes, worked
// out from the console's output rules alone: the line is "? " and its text
// in the reading order of the screen from where the prompt began, cells that
// held a character since erased are blank, everything else stays as it was,
// moved up only by the scrolls that echoing a new character caused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key.h"
#include "platform/screen.h"

namespace korvand::fuzz {

class ExpectedLine {
 public:
  // `before`: the screen as the line input starts, the cursor where the
  // prompt goes; the line is written in the given colour.
  ExpectedLine(const platform::Screen& before, int foreground, int background);

  // An ordinary key reaching the line input.
  void Take(platform::Key key);

  // A line without more than one item was entered.
  [[nodiscard]] bool entered() const { return entered_; }
  // The item of that line.
  [[nodiscard]] const std::string& item() const { return item_; }
  // The cells, and the cursor where the next key acts (after the line end
  // once the line was entered).
  [[nodiscard]] const platform::Screen& screen() const { return console_.screen(); }

 private:
  struct Position {
    int row = 1;
    int col = 1;
  };

  void BeginRound();
  void Enter();
  // Shows `text` in place of the current text; the caret is placed after.
  void Show(const std::string& text);
  void PlaceCursor();
  // The cell of the line's `index`-th character, "? " being 0 and 1.
  [[nodiscard]] Position CellOf(std::size_t index) const;
  [[nodiscard]] std::size_t RowOf(std::size_t index) const;
  [[nodiscard]] Position End() const;
  void AddRow();

  platform::Console console_;
  int first_col_ = 1;      // of the prompt
  std::vector<int> rows_;  // the screen row of each row of the line, first first
  std::string text_;
  std::size_t caret_ = 0;
  bool entered_ = false;
  std::string item_;
};

}  // namespace korvand::fuzz
