/*
 * Models a line editor by redrawing the whole line on a console of its own after each key. Take
 * works out the new text and caret, Show writes the text into cells and adds or drops screen rows,
 * and PlaceCursor then sets the cursor. Enter parses the text and either records the item or
 * starts another round. Cell positions rest on first_col_ and rows_, which must follow each
 * scroll.
 */
#include "fuzz/expected_line.h"

#include "fuzz/require.h"
#include "platform/line_input.h"

namespace korvand::fuzz {

namespace {

using platform::Key;
using platform::Screen;
namespace keys = platform::keys;

constexpr std::size_t kPromptLength = 2;
constexpr int kLastScrollingRow = 24;

}  // namespace

ExpectedLine::ExpectedLine(const Screen& before, int foreground, int background) {
  console_.SetWidth(before.width);
  // Copied after SetWidth, so the cells and cursor given are the ones the prompt starts from.
  console_.screen() = before;
  console_.SetColor(foreground, background);
  BeginRound();
}

void ExpectedLine::Take(Key key) {
  Require(!entered_, "no key is taken after the line was entered");
  if (key == keys::kEnter) {
    Enter();
    return;
  }
  std::string text = text_;
  std::size_t caret = caret_;
  if (key == keys::kBackspace) {
    if (caret > 0) {
      text.erase(--caret, 1);
    }
  } else if (key == keys::kEscape) {
    text.clear();
    caret = 0;
  } else if (!key.extended) {
    // Lower codes, and characters typed into a full line, change nothing; the line is just
    // redrawn.
    if (key.code >= 32 && text.size() < platform::kMaxLineLength) {
      text.insert(caret++, 1, static_cast<char>(key.code));
    }
  } else if (key == keys::kDelete) {
    if (caret < text.size()) {
      text.erase(caret, 1);
    }
  } else if (key == keys::kLeft) {
    caret -= caret > 0 ? 1 : 0;
  } else if (key == keys::kRight) {
    caret += caret < text.size() ? 1 : 0;
  } else if (key == keys::kHome) {
    caret = 0;
  } else if (key == keys::kEnd) {
    caret = text.size();
  }
  // Show needs the old text_ to know which cells to blank, and it may move the cursor, so the
  // caret and cursor are set after it.
  Show(text);
  caret_ = caret;
  PlaceCursor();
}

void ExpectedLine::BeginRound() {
  console_.Print("? ");
  const Screen& screen = console_.screen();
  first_col_ = screen.cursor_col - static_cast<int>(kPromptLength);
  rows_.assign(1, screen.cursor_row);
  text_.clear();
  caret_ = 0;
}

void ExpectedLine::Enter() {
  const Position end = End();
  // The caret may be inside the text; the line end must start from the last character's row.
  console_.Locate(end.row, end.col);
  console_.LineEnd();
  const platform::LineItem item = platform::ParseLineItem(text_);
  if (item.more) {
    console_.Print("Redo from start");
    console_.LineEnd();
    BeginRound();
    return;
  }
  entered_ = true;
  item_ = item.text;
}

void ExpectedLine::Show(const std::string& text) {
  const std::size_t old_end = kPromptLength + text_.size();
  const std::size_t new_end = kPromptLength + text.size();
  // Rows are added before any cell is written, since a scroll changes where the earlier characters
  // stand.
  for (std::size_t index = old_end; index < new_end; ++index) {
    if (RowOf(index) == rows_.size()) {
      AddRow();
    }
  }
  for (std::size_t index = kPromptLength; index < new_end; ++index) {
    const Position p = CellOf(index);
    platform::Cell cell = console_.Blank();
    cell.ch = static_cast<std::uint8_t>(text[index - kPromptLength]);
    console_.screen().at(p.row, p.col) = cell;
  }
  for (std::size_t index = new_end; index < old_end; ++index) {
    const Position p = CellOf(index);
    console_.screen().at(p.row, p.col) = console_.Blank();
  }
  // Dropped only after blanking, because CellOf still needs the old rows. The prompt keeps at
  // least one row.
  rows_.resize(RowOf(new_end - 1) + 1);
  text_ = text;
}

void ExpectedLine::PlaceCursor() {
  // At the end of the text CellOf could ask for a row not yet added, so End is used.
  const Position p = caret_ < text_.size() ? CellOf(kPromptLength + caret_) : End();
  console_.Locate(p.row, p.col);
}

std::size_t ExpectedLine::RowOf(std::size_t index) const {
  const auto width = static_cast<std::size_t>(console_.screen().width);
  // With width 80 and first_col_ 75, six characters fit: indexes 0 to 5 are on row 0, and 6 to 85
  // on row 1.
  const std::size_t on_first_row = width - static_cast<std::size_t>(first_col_) + 1;
  return index < on_first_row ? 0 : 1 + (index - on_first_row) / width;
}

ExpectedLine::Position ExpectedLine::CellOf(std::size_t index) const {
  const auto width = static_cast<std::size_t>(console_.screen().width);
  const std::size_t on_first_row = width - static_cast<std::size_t>(first_col_) + 1;
  if (index < on_first_row) {
    return Position{rows_[0], first_col_ + static_cast<int>(index)};
  }
  const std::size_t after = index - on_first_row;
  return Position{rows_[1 + after / width], 1 + static_cast<int>(after % width)};
}

// One past the line's last character, where the next one would be echoed
// (one past the last column when the line fills its row).
ExpectedLine::Position ExpectedLine::End() const {
  const Position last = CellOf(kPromptLength + text_.size() - 1);
  return Position{last.row, last.col + 1};
}

// A character echoed past the last column ends the row first; from row 24
// or 25 that scrolls rows 1 to 24, and the line's rows among them with them.
void ExpectedLine::AddRow() {
  const long scrolls = console_.scrolls();
  console_.Locate(rows_.back(), console_.screen().width + 1);
  console_.LineEnd();
  if (console_.scrolls() != scrolls) {
    for (int& row : rows_) {
      // Row 25 stays put in a scroll. Rows {23, 24} become {22, 23} before the new row is
      // appended.
      if (row <= kLastScrollingRow) {
        Require(row > 1, "the line never scrolls off the top of the screen");
        --row;
      }
    }
  }
  rows_.push_back(console_.screen().cursor_row);
}

}  // namespace korvand::fuzz
