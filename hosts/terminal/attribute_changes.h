// The colour and attributes the terminal draws with, and the fewest bytes
// that change them: only the parts that differ, in one SGR sequence where
// the terminal's strings are of that form. Terminfo names no way to turn
// bold or blink off alone: where the terminal ends underlining with
// ECMA-48's own "ESC [ 24 m", it takes that standard's ends of the others
// too ("ESC [ 22 m", "ESC [ 25 m"); elsewhere turning one off takes the full
// reset, after which both colours are set again. A blank's colour
// (kAnyForeground) asks only for its background.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "hosts/terminal/colours.h"
#include "hosts/terminal/terminal_codes.h"

namespace korvand::hosts {

class AttributeChanges {
 public:
  // What the terminal draws with, as far as it is known.
  struct Pen {
    bool known = false;
    // The colours set since the last reset; nothing: the terminal's own.
    std::optional<int> foreground, background;
    bool bold = false, blink = false;
  };

  explicit AttributeChanges(const TerminalCodes& codes);

  // The bytes that make the terminal draw in `wanted`, appended to `out`.
  void Change(const TerminalColour& wanted, std::string& out) { ChangePen(pen_, wanted, out); }
  // Whether the terminal draws in `colour` already, so a cell in it takes
  // no bytes but its glyph's.
  [[nodiscard]] bool DrawsIn(const TerminalColour& colour) const { return DrawsIn(pen_, colour); }
  // The full reset, to the terminal's own colours, appended to `out`.
  void Reset(std::string& out);
  // What the terminal draws with is no longer known (after a suspend):
  // the next change starts with the full reset.
  void Forget() { pen_.known = false; }

  // To weigh a way of drawing before taking it: the pen now, and what a
  // change from `pen` to `wanted` costs (`pen` then draws in `wanted`).
  [[nodiscard]] const Pen& pen() const { return pen_; }
  std::size_t CostOfChange(Pen& pen, const TerminalColour& wanted) const;

 private:
  [[nodiscard]] bool DrawsIn(const Pen& pen, const TerminalColour& colour) const;
  void ChangePen(Pen& pen, const TerminalColour& wanted, std::string& out) const;

  bool colours_;
  std::string reset_, bold_, blink_, original_colours_;
  std::string bold_off_, blink_off_;  // empty: only the reset turns it off
  std::string foregrounds_[16], backgrounds_[8];

  Pen pen_;
};

}  // namespace korvand::hosts
