// The number rules: game numbers are single precision, rounded to nearest
// even at every operation.
#pragma once

#include <string>

namespace korvand::platform {

// The largest whole number not above `x`.
[[nodiscard]] float WholePart(float x);

// The nearest 16-bit integer, ties to even; out of range throws ProgramEnd 255.
[[nodiscard]] int RoundToInteger(float x);

// The text of a number: a blank or "-", at most 7 significant digits, half
// up; " 700", " .5", "-.25", " 1.234568E+07".
[[nodiscard]] std::string NumberText(float x);

}  // namespace korvand::platform
