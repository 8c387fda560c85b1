/*
 * Decodes rows of UTF-8 into code points once, on construction, so that lookups by column need no
 * byte arithmetic, and encodes them again only for text searches and messages. Rows are kept
 * without trailing blanks, so their lengths differ; At hides this by answering a blank for a cell
 * that is not stored, and Window builds on it.
 */
#include "tests/support/picture.h"

#include "hosts/terminal/utf8.h"

namespace korvand::test_support {

namespace {

std::u32string CodePoints(const std::string& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits: for 0xc3
    // 0xa9, extra is 1, 0xc3 & 0x1f is 3, and (3 << 6) | 0x29 is 0xe9. A sequence cut off by the
    // end of the text yields the bits read so far.
    const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
    char32_t point = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    points += point;
    i += 1 + extra;
  }
  return points;
}

std::string Utf8(const std::u32string& text) {
  std::string bytes;
  for (char32_t c : text)
    bytes += hosts::Utf8(c);
  return bytes;
}

}  // namespace

Picture::Picture(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    rows_.push_back(CodePoints(row));
    while (!rows_.back().empty() && rows_.back().back() == U' ')
      rows_.back().pop_back();
  }
}

char32_t Picture::At(int row, int col) const {
  if (row < 1 || row > rows() || col < 1)
    return U' ';
  const std::u32string& text = rows_[row - 1];
  return col <= static_cast<int>(text.size()) ? text[col - 1] : U' ';
}

Picture Picture::Window(int top, int left, int rows, int columns) const {
  std::vector<std::u32string> window;
  for (int row = top; row < top + rows; ++row) {
    std::u32string text;
    for (int col = left; col < left + columns; ++col)
      text += At(row, col);
    while (!text.empty() && text.back() == U' ')
      text.pop_back();
    // Blank rows are kept as empty ones, so the window has `rows` rows even where it reaches past
    // the picture.
    window.push_back(std::move(text));
  }
  return Picture(std::move(window));
}

bool Picture::BlankOutside(int top, int left, int rows, int columns) const {
  for (int row = 1; row <= this->rows(); ++row) {
    const std::u32string& text = rows_[row - 1];
    for (int col = 1; col <= static_cast<int>(text.size()); ++col) {
      // The far edges are exclusive: top 1 with 24 rows covers 1 to 24, and row 25 is outside.
      const bool inside = row >= top && row < top + rows && col >= left && col < left + columns;
      if (!inside && text[col - 1] != U' ')
        return false;
    }
  }
  return true;
}

std::u32string Picture::Row(int row) const {
  return row < 1 || row > rows() ? std::u32string() : rows_[row - 1];
}

std::string Picture::RowText(int row) const {
  return Utf8(Row(row));
}

int Picture::ColumnOf(int row, char32_t glyph) const {
  return ColumnOf(row, Utf8(std::u32string(1, glyph)));
}

int Picture::ColumnOf(int row, const std::string& text) const {
  // Searched as code points, since a byte offset would count a multi-byte glyph as several
  // columns.
  const auto at = Row(row).find(CodePoints(text));
  return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

bool Picture::Contains(const std::string& text) const {
  for (int row = 1; row <= rows(); ++row) {
    // Each row is searched alone, without its trailing blanks, so text that wraps onto the next
    // row is not found.
    if (RowText(row).find(text) != std::string::npos)
      return true;
  }
  return false;
}

std::string Picture::Text() const {
  std::string text = "\n--- the pane ---\n";
  for (int row = 1; row <= rows(); ++row)
    text += RowText(row) + "\n";
  return text + "---";
}

}  // namespace korvand::test_support
