// The flags, width and precision between a terminfo '%' and its conversion
// ("%:-5d", "%#x", "%.3d"), and what C's printf writes with them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvand::hosts {

struct PrintfField {
  bool left = false;       // "%:-5d": padded on the right
  bool alternate = false;  // '#': 0 before octal, 0x before hexadecimal
  bool space = false;      // ' ': a blank where a number has no sign
  bool zeros = false;      // a width written with a leading 0: padded with zeros
  int width = 0;
  std::optional<int> precision;

  // The field that starts at `at` (just after the '%'), leaving `at` on the
  // character after it: the conversion or the operator. A '-' is a flag
  // only after a ':', else the subtraction. A field with two points or
  // wider than 10000 is taken for a mistake: its flags are dropped, as the
  // system's terminfo library drops them.
  [[nodiscard]] static PrintfField Read(std::string_view capability, std::size_t& at);

  // `number` as %d (signed), %o, %x or %X (its 32 bits unsigned).
  void PutNumber(char conversion, int number, std::string& out) const;
  // `text` as %s.
  void PutText(std::string_view text, std::string& out) const;

 private:
  // `sign` (or a base's mark) and `digits` filling the width.
  void Pad(std::string_view sign, std::string_view digits, bool zeros_allowed,
           std::string& out) const;
};

}  // namespace korvand::hosts
