// What a terminal shows, row by row, as code points: one per column, so
// that columns count as the player sees them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvand::test_support {

class Picture {
 public:
  Picture() = default;
  // Rows of UTF-8 text as the terminal reports them, the first on top.
  explicit Picture(const std::vector<std::string>& rows);

  int rows() const { return static_cast<int>(rows_.size()); }
  // 1-based; blank past the end of a row and outside the picture.
  char32_t At(int row, int col) const;
  std::u32string Row(int row) const;  // trailing blanks removed
  std::string RowText(int row) const;
  // The 1-based column of the first `glyph` or `text` in `row`, or 0.
  int ColumnOf(int row, char32_t glyph) const;
  int ColumnOf(int row, const std::string& text) const;
  bool Contains(const std::string& text) const;
  // The `rows` x `columns` from 1-based `top`, `left`: what a program
  // drawing there shows.
  Picture Window(int top, int left, int rows, int columns) const;
  // Whether every cell outside that window is blank.
  bool BlankOutside(int top, int left, int rows, int columns) const;
  // The whole picture as text, a line a row, for a failure's message.
  std::string Text() const;

 private:
  explicit Picture(std::vector<std::u32string> rows) : rows_(std::move(rows)) {}
  std::vector<std::u32string> rows_;
};

}  // namespace korvand::test_support
