/*
 * Reads the flags, width and precision of a printf-like field, then formats numbers and text by
 * them. Read moves `at` past what it takes and leaves it on the first other character, or at the
 * end. PutNumber and PutText prepare the characters, and both finish in Pad, which fills them out
 * to the width.
 */
#include "hosts/terminal/printf_field.h"

#include <array>
#include <charconv>

namespace korvand::hosts {

namespace {

constexpr int kWidestField = 10000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

PrintfField PrintfField::Read(std::string_view capability, std::size_t& at) {
  PrintfField field;
  bool minus_allowed = false, dot = false, mistaken = false, nonzero_digit = false;
  int value = 0;
  for (; at < capability.size(); ++at) {
    const char c = capability[at];
    if (c == '.') {
      mistaken = mistaken || dot;
      if (!dot)
        field.width = value;
      dot = true;
      value = 0;
    } else if (c == '#') {
      field.alternate = true;
    } else if (c == ' ') {
      field.space = true;
    } else if (c == ':') {
      // Before a colon, a minus is no flag and ends the field.
      minus_allowed = true;
    } else if (c == '-' && minus_allowed) {
      field.left = true;
    } else if (IsDigit(c)) {
      // 05 means zero fill and width 5, but the 0 in 10 is only a digit.
      if (c == '0' && !dot && !nonzero_digit)
        field.zeros = true;
      nonzero_digit = nonzero_digit || c != '0';
      // Past the limit the value stops growing, at 100009 at most, so a long run of digits cannot
      // overflow it.
      if (value <= kWidestField)
        value = value * 10 + (c - '0');
      mistaken = mistaken || value > kWidestField;
    } else {
      break;
    }
  }
  // A second dot or too large a number gives up the whole field, yet `at` stays past it.
  if (mistaken)
    return PrintfField{};
  if (dot)
    field.precision = value;
  else
    field.width = value;
  return field;
}

void PrintfField::Pad(std::string_view sign, std::string_view digits, bool zeros_allowed,
                      std::string& out) const {
  const std::size_t length = sign.size() + digits.size();
  const std::size_t fill =
      width > static_cast<int>(length) ? static_cast<std::size_t>(width) - length : 0;
  if (left) {
    out += sign;
    out += digits;
    out.append(fill, ' ');
  } else if (zeros && zeros_allowed) {
    out += sign;
    // Zeros go after the sign: -42 in width 6 becomes -00042.
    out.append(fill, '0');
    out += digits;
  } else {
    out.append(fill, ' ');
    out += sign;
    out += digits;
  }
}

void PrintfField::PutNumber(char conversion, int number, std::string& out) const {
  std::string_view sign;
  unsigned magnitude = static_cast<unsigned>(number);
  int base = 10;
  if (conversion == 'd') {
    if (number < 0) {
      sign = "-";
      // Negated as unsigned, since the lowest int has no positive int.
      magnitude = 0u - magnitude;
    } else if (space) {
      sign = " ";
    }
  } else {
    base = conversion == 'o' ? 8 : 16;
  }
  std::array<char, 16> buffer{};
  char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, base).ptr;
  std::string digits(buffer.data(), end);
  if (conversion == 'X') {
    for (char& c : digits) {
      if (c >= 'a' && c <= 'f')
        c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (precision) {
    if (*precision == 0 && magnitude == 0)
      digits.clear();
    const auto least = static_cast<std::size_t>(*precision);
    if (digits.size() < least)
      digits.insert(0, least - digits.size(), '0');
  }
  // This also restores the single 0 that a precision of zero has just removed.
  if (alternate && conversion == 'o' && (digits.empty() || digits[0] != '0'))
    digits.insert(0, 1, '0');
  // The prefix travels as the sign, so zero fill follows it: 255 in width 6 becomes 0x00ff.
  if (alternate && base == 16 && magnitude != 0)
    sign = conversion == 'x' ? "0x" : "0X";
  Pad(sign, digits, !precision, out);
}

void PrintfField::PutText(std::string_view text, std::string& out) const {
  if (precision && text.size() > static_cast<std::size_t>(*precision))
    text = text.substr(0, static_cast<std::size_t>(*precision));
  Pad({}, text, false, out);
}

}  // namespace korvand::hosts
