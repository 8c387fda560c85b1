/*
 * Checks the number rules on their own, without a platform or host: how a float is written as
 * text, how its whole part is taken, and how it is rounded to a 16-bit integer. The last can fail,
 * and the ProgramEnd it throws is caught here directly rather than by PlatformRun.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/numbers.h"
#include "platform/program_end.h"

namespace korvand::platform {
namespace {

struct TextCase {
  float value;
  const char* text;
};

class NumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, WritesSignDigitsAndExponentAsTheNumberRulesSay) {
  EXPECT_EQ(NumberText(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

// Two cases are easy to break. 12345685 has eight digits and ends in exactly half, so it becomes
// 1.234569, where ties to even would give 1.234568. The exponent form depends on the digits
// needed: 1e-7 fits in seven decimals and stays plain, while 1.5e-7 needs eight and is written
// 1.5E-07.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    ::testing::Values(
        // A blank for the sign, no zero before the point, no trailing zeros.
        TextCase{0.0f, " 0"}, TextCase{-0.0f, " 0"}, TextCase{700.0f, " 700"},
        TextCase{1200.0f, " 1200"}, TextCase{0.5f, " .5"}, TextCase{-0.25f, "-.25"},
        TextCase{-3.0f, "-3"}, TextCase{123.456f, " 123.456"},
        // Seven significant digits, half up, on the float's exact value.
        TextCase{1234567.0f, " 1234567"}, TextCase{0.1f, " .1"}, TextCase{1.0f / 3, " .3333333"},
        TextCase{2.0f / 3, " .6666667"}, TextCase{-2.0f / 3, "-.6666667"},
        TextCase{12345685.0f, " 1.234569E+07"},  // exactly half: up, not to even
        TextCase{99999.99609375f, " 100000"},    // the rounding carries into a new digit
        // Past seven digits before the point, or below the seventh decimal.
        TextCase{12345678.0f, " 1.234568E+07"}, TextCase{10000000.0f, " 1E+07"},
        TextCase{100000000.0f, " 1E+08"}, TextCase{-12345678.0f, "-1.234568E+07"},
        TextCase{1e-7f, " .0000001"}, TextCase{1.5e-7f, " 1.5E-07"},
        TextCase{0.0000123f, " .0000123"}, TextCase{0.00000123f, " 1.23E-06"},
        TextCase{3.4028235e38f, " 3.402823E+38"}));

// Rounds down, not toward zero: -2.5 gives -3, and even -0.001 gives -1.
TEST(WholePartTest, IsTheLargestWholeNumberNotAbove) {
  const struct {
    float value, whole;
  } cases[] = {{-2.5f, -3.0f}, {2.5f, 2.0f}, {-3.0f, -3.0f}, {0.999f, 0.0f}, {-0.001f, -1.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(WholePart(c.value), c.whole) << c.value;
  }
}

TEST(RoundToIntegerTest, RoundsToNearestWithTiesToEven) {
  const struct {
    float value;
    int rounded;
  } cases[] = {{2.5f, 2}, {3.5f, 4},         {-2.5f, -2},         {-3.5f, -4},        {0.4f, 0},
               {0.6f, 1}, {32767.4f, 32767}, {-32768.0f, -32768}, {-32768.5f, -32768}};
  for (const auto& c : cases) {
    // The range applies after rounding: -32768.5 ties to the even -32768 and is accepted.
    EXPECT_EQ(RoundToInteger(c.value), c.rounded) << c.value;
  }
}

TEST(RoundToIntegerTest, OutsideSixteenBitsEndsTheProgramWithTheReport) {
  // 32767.5 ties to the even 32768, one past the largest value, whereas 32767.4 in the test above
  // still fits.
  for (float value : {32767.5f, -32769.0f, 1e9f}) {
    try {
      const int rounded = RoundToInteger(value);
      // Reached only when nothing was thrown. It records the failure and lets the loop try the
      // remaining values.
      ADD_FAILURE() << value << " was accepted as " << rounded;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 255);
      // Searching backwards from position 0 can match only at the start, so this tests the prefix
      // and leaves the address open.
      EXPECT_EQ(end.report.rfind("Illegal function call in module KORVAND2 at address ", 0), 0u)
          << end.report;
    }
  }
}

}  // namespace
}  // namespace korvand::platform
