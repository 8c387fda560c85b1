// The shortest bytes that take the terminal's cursor from one place to
// another: the absolute address, or the relative and single-axis forms
// that the terminal has (a carriage return, a backspace, "up 2", "to
// column 40"), alone or one vertical with one horizontal.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hosts/terminal/position.h"
#include "hosts/terminal/shown_picture.h"
#include "hosts/terminal/terminal_codes.h"

namespace korvand::hosts {

class CursorMoves {
 public:
  explicit CursorMoves(const TerminalCodes& codes);

  // The bytes from `from` (nothing: where the cursor is, is not known) to
  // `to`; empty when it is there already.
  [[nodiscard]] std::string Shortest(std::optional<Position> from, Position to);

 private:
  // An expanded capability, kept for the small counts: the same few moves
  // come every picture.
  struct Cached {
    explicit Cached(std::string capability) : code(std::move(capability)) {}
    std::string operator()(int n);
    std::string code;
    std::vector<std::optional<std::string>> values;
  };
  std::string Absolute(Position to);

  std::string cursor_home_, carriage_return_, cursor_right_, cursor_left_, cursor_up_;
  std::string cursor_address_;
  Cached column_, row_, right_, left_, up_, down_;
  std::unordered_map<int, std::string> addresses_;  // within the picture, by row * 80 + col
};

}  // namespace korvand::hosts
