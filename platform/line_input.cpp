/*
 * Lets a player type and edit one line on the console, then picks the first item out of the typed
 * text. EditLine reads keys and passes them to an EditedLine, which keeps the text, one remembered
 * slot per character and the caret in step. An edit inside the line repaints known cells directly,
 * while growth by a character is echoed through the console and may scroll the screen, after which
 * the remembered positions are shifted to match. ParseLineItem works on the finished text and
 * touches no screen.
 */
#include "platform/line_input.h"

#include <vector>

namespace korvand::platform {

namespace {

constexpr std::uint8_t kBackspaceChar = 8;
constexpr std::uint8_t kEnterChar = 13;
constexpr std::uint8_t kEscapeChar = 27;

struct Position {
  int row = 1;
  int col = 1;
};

// The line as it stands on the screen. Each character keeps the cell it
// was echoed into and the cursor from which it was echoed, so later edits
// rewrite cells in place and only new characters go through the output
// rules (and may wrap or scroll).
class EditedLine {
 public:
  explicit EditedLine(Console& console)
      : console_(console),
        start_{console.screen().cursor_row, console.screen().cursor_col},
        end_(start_),
        scrolls_seen_(console.scrolls()) {}

  const std::string& text() const { return text_; }

  void Insert(std::uint8_t ch) {
    // A full line drops further characters silently; editing and Enter still work.
    if (static_cast<int>(text_.size()) >= kMaxLineLength) {
      return;
    }
    // The text grows by one, but only its last character needs a new cell. With "abc" and the
    // caret at 1, inserting X redraws cells 1 and 2 as X and b, then echoes c.
    text_.insert(text_.begin() + caret_, static_cast<char>(ch));
    for (std::size_t i = caret_; i < slots_.size(); ++i) {
      Draw(slots_[i].cell, text_[i]);
    }
    Append(static_cast<std::uint8_t>(text_.back()));
    ++caret_;
  }

  // Needs index below the text length. Erasing index 1 of "abcd" redraws cells 1 and 2 as c and d
  // and blanks cell 3.
  void Erase(std::size_t index) {
    text_.erase(text_.begin() + index);
    for (std::size_t i = index; i < text_.size(); ++i) {
      Draw(slots_[i].cell, text_[i]);
    }
    DrawBlank(slots_.back().cell);
    // The cursor from before the echo, not the cell itself: the two differ when that echo wrapped.
    end_ = slots_.back().before;
    slots_.pop_back();
  }

  void Backspace() {
    if (caret_ == 0) {
      return;
    }
    --caret_;
    Erase(caret_);
  }
  void Delete() {
    if (caret_ < text_.size()) {
      Erase(caret_);
    }
  }
  void Left() {
    if (caret_ > 0) {
      --caret_;
    }
  }
  void Right() {
    if (caret_ < text_.size()) {
      ++caret_;
    }
  }
  void Home() { caret_ = 0; }
  void End() { caret_ = text_.size(); }
  void Clear() {
    for (const Slot& slot : slots_) {
      DrawBlank(slot.cell);
    }
    slots_.clear();
    text_.clear();
    end_ = start_;
    caret_ = 0;
  }

  // The cursor where the next key acts.
  void PlaceCursor() {
    const Position p = caret_ < slots_.size() ? slots_[caret_].cell : end_;
    console_.Locate(p.row, p.col);
  }

  void Finish() {
    // Enter may come with the caret inside the text, so the cursor first goes behind the last
    // character.
    console_.Locate(end_.row, end_.col);
    console_.LineEnd();
  }

 private:
  struct Slot {
    Position before;  // the cursor the character was echoed from
    Position cell;
  };

  void Append(std::uint8_t ch) {
    console_.Locate(end_.row, end_.col);
    Slot slot;
    slot.before = end_;
    console_.PutChar(ch);
    // This slot is not in slots_ yet, so its position has to be passed in to be shifted too.
    FollowScrolls(slot.before);
    const Screen& screen = console_.screen();
    // Read after the echo, so any wrap or scroll is already included: a cursor left at column 6
    // means the cell is column 5.
    slot.cell = Position{screen.cursor_row, screen.cursor_col - 1};
    slots_.push_back(slot);
    end_ = Position{screen.cursor_row, screen.cursor_col};
  }

  // Rows 1 to 24 moved up while echoing: move the remembered cells with them.
  void FollowScrolls(Position& pending) {
    // Counts only scrolls since the last call, so none is applied twice. end_ is not shifted
    // because Append sets it afresh afterwards.
    const long scrolled = console_.scrolls() - scrolls_seen_;
    scrolls_seen_ = console_.scrolls();
    for (long i = 0; i < scrolled; ++i) {
      MoveUp(start_);
      MoveUp(pending);
      for (Slot& slot : slots_) {
        MoveUp(slot.before);
        MoveUp(slot.cell);
      }
    }
  }

  static void MoveUp(Position& p) {
    if (p.row <= Screen::kRows - 1 && p.row > 1) {
      --p.row;
    }
  }

  void Draw(Position p, char ch) {
    Cell cell = console_.Blank();
    cell.ch = static_cast<std::uint8_t>(ch);
    console_.screen().at(p.row, p.col) = cell;
  }
  void DrawBlank(Position p) { console_.screen().at(p.row, p.col) = console_.Blank(); }

  Console& console_;
  Position start_;
  Position end_;  // the cursor after the last character
  long scrolls_seen_;
  std::string text_;
  std::vector<Slot> slots_;
  std::size_t caret_ = 0;
};

bool IsBlank(char c) {
  return c == ' ';
}

}  // namespace

LineItem ParseLineItem(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) {
    ++i;
  }
  LineItem item;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    // An unclosed quote takes the rest of the line, commas and trailing blanks included, and
    // leaves `more` false.
    if (close == std::string_view::npos) {
      item.text = std::string(line.substr(i + 1));
      return item;
    }
    item.text = std::string(line.substr(i + 1, close - i - 1));
    for (std::size_t j = close + 1; j < line.size(); ++j) {
      if (!IsBlank(line[j])) {
        item.more = true;
      }
    }
    return item;
  }
  const std::size_t comma = line.find(',', i);
  // "  ab , c" gives "ab" with `more` set; an empty or blank line gives an empty text.
  std::string_view text = line.substr(i, comma == std::string_view::npos ? line.npos : comma - i);
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  item.text = std::string(text);
  item.more = comma != std::string_view::npos;
  return item;
}

std::string EditLine(Console& console, const std::function<Key()>& next_key) {
  EditedLine line(console);
  for (;;) {
    line.PlaceCursor();
    const Key key = next_key();
    if (!key.extended) {
      if (key.code == kEnterChar) {
        break;
      }
      if (key.code == kBackspaceChar) {
        line.Backspace();
      } else if (key.code == kEscapeChar) {
        line.Clear();
      } else if (key.code >= 32) {
        line.Insert(key.code);
      }
    } else if (key == keys::kDelete) {
      line.Delete();
    } else if (key == keys::kLeft) {
      line.Left();
    } else if (key == keys::kRight) {
      line.Right();
    } else if (key == keys::kHome) {
      line.Home();
    } else if (key == keys::kEnd) {
      line.End();
    }
  }
  line.Finish();
  return line.text();
}

}  // namespace korvand::platform
