#include "platform/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/failure.h"

namespace korvand::platform {

namespace {

constexpr int kSignificantDigits = 7;

// The decimal digits of a positive finite value rounded half up to at most
// seven significant digits, trailing zeros dropped, and the power of ten of
// the first digit.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal RoundedDecimal(double value) {
  // A float's exact decimal expansion is decided long before 41 digits, so
  // the digit after the seventh tells the rounding direction.
  char text[64];
  std::snprintf(text, sizeof text, "%.40e", value);
  Decimal result;
  std::string all;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') {
      all.push_back(*p);
    }
  }
  result.exponent = std::atoi(p + 1);
  result.digits = all.substr(0, kSignificantDigits);
  if (all[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && result.digits[i] == '9') {
      result.digits[i--] = '0';
    }
    if (i >= 0) {
      ++result.digits[i];
    } else {
      result.digits.insert(result.digits.begin(), '1');
      result.digits.pop_back();
      ++result.exponent;
    }
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') {
    result.digits.pop_back();
  }
  return result;
}

std::string FixedText(const Decimal& d) {
  std::string text;
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent >= 0) {
    const int whole = d.exponent + 1;
    for (int i = 0; i < whole; ++i) {
      text.push_back(i < count ? d.digits[i] : '0');
    }
    if (count > whole) {
      text += "." + d.digits.substr(whole);
    }
  } else {
    text = "." + std::string(-d.exponent - 1, '0') + d.digits;
  }
  return text;
}

std::string ExponentText(const Decimal& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) {
    text += "." + d.digits.substr(1);
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                std::abs(d.exponent));
  return text + exponent;
}

}  // namespace

float WholePart(float x) {
  return std::floor(x);
}

int RoundToInteger(float x) {
  return CheckedInteger(x, -32768, 32767, FailingOperation::kRoundToInteger);
}

std::string NumberText(float x) {
  const std::string sign = x < 0 ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(x));
  if (magnitude == 0) {
    return sign + "0";
  }
  if (!std::isfinite(magnitude)) {
    return sign + (std::isnan(magnitude) ? "NaN" : "Inf");
  }
  // A whole number of at most seven digits, as the clock and the score
  // are, has no digit to round away: its text is its digits, written
  // without the exact expansion that the general rule needs.
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    return sign + std::to_string(static_cast<long>(magnitude));
  }
  const Decimal d = RoundedDecimal(magnitude);
  const int last_place = static_cast<int>(d.digits.size()) - 1 - d.exponent;
  const bool fixed = d.exponent < kSignificantDigits && last_place <= kSignificantDigits;
  return sign + (fixed ? FixedText(d) : ExponentText(d));
}

}  // namespace korvand::platform
