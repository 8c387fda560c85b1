// The text console over the screen model: the current colour, the cursor
// and the output rules (the fit rule, the lazy wrap one past the last
// column, line ends and the scrolling of rows 1 to 24).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"

namespace korvand::platform {

class Console {
 public:
  [[nodiscard]] Screen& screen() { return screen_; }
  [[nodiscard]] const Screen& screen() const { return screen_; }

  // Every row blank in the current colour, cursor at 1,1.
  void Clear();
  // Clears and homes only when the width changes.
  void SetWidth(int width);
  void SetColor(int foreground, int background);
  void Locate(int row, int col);

  // A text with the fit rule: one longer than the rest of the row starts on
  // the next row unless the cursor is in column 1.
  void Print(std::string_view text);
  // One character at the cursor; past the last column a line end comes first.
  void PutChar(std::uint8_t ch);
  // Column 1 of the next row; from row 24 or 25 rows 1 to 24 scroll up.
  void LineEnd();

  // A blank cell in the current colour.
  [[nodiscard]] Cell Blank() const { return Cell{32, foreground_, background_}; }
  // How often rows 1 to 24 have scrolled, so a caller can follow its cells.
  [[nodiscard]] long scrolls() const { return scrolls_; }
  [[nodiscard]] int foreground() const { return foreground_; }
  [[nodiscard]] int background() const { return background_; }

 private:
  void ScrollUp();

  Screen screen_;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  long scrolls_ = 0;
};

}  // namespace korvand::platform
