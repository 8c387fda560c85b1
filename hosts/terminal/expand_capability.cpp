#include "hosts/terminal/expand_capability.h"

#include <array>
#include <cstddef>

#include "hosts/terminal/printf_field.h"

namespace korvand::hosts {

namespace {

constexpr std::size_t kMostParameters = 9;
// As deep as the terminfo library's stack: a push beyond it is lost, as there.
constexpr std::size_t kStackDepth = 20;

struct Value {
  bool is_text = false;
  int number = 0;
  std::string_view text;
};

// Arithmetic wraps around as the terminal's 32-bit numbers do.
int Wrapped(unsigned value) {
  return static_cast<int>(value);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}

// A string cannot hold a NUL, so terminfo sends a zero byte as 0200.
void PutCharacter(int number, std::string& out) {
  const auto byte = static_cast<unsigned char>(number);
  out += static_cast<char>(byte == 0 ? 0200 : byte);
}

// Padding is "$<" a delay in milliseconds, perhaps with '*' and '/', ">".
std::size_t PaddingLength(std::string_view text, std::size_t at) {
  if (text.compare(at, 2, "$<") != 0)
    return 0;
  bool digit = false;
  for (std::size_t end = at + 2; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '>')
      return digit ? end + 1 - at : 0;
    if (!IsDigit(c) && c != '.' && c != '*' && c != '/')
      return 0;
    digit = digit || IsDigit(c);
  }
  return 0;
}

std::string WithoutPadding(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t padding = PaddingLength(text, at);
    if (padding > 0) {
      at += padding;
    } else {
      bytes += text[at];
      ++at;
    }
  }
  return bytes;
}

// One expansion: the parameters, the stack and the variables of terminfo's
// little stack machine.
class Expansion {
 public:
  Expansion(std::string_view capability, std::span<const CapabilityParameter> parameters)
      : capability_(capability) {
    std::size_t i = 0;
    for (const CapabilityParameter& parameter : parameters) {
      if (i == kMostParameters)
        break;
      if (const int* number = std::get_if<int>(&parameter))
        parameters_[i].number = *number;
      else
        parameters_[i] = Value{true, 0, std::get<std::string_view>(parameter)};
      ++i;
    }
  }

  std::string Run();

 private:
  void Push(Value value) {
    if (depth_ < kStackDepth)
      stack_[depth_++] = value;
  }
  void PushNumber(int number) { Push(Value{false, number, {}}); }
  // An empty stack gives 0 and the empty text; a text taken as a number is
  // 0, a number taken as a text is empty.
  int PopNumber() {
    if (depth_ == 0)
      return 0;
    const Value& top = stack_[--depth_];
    return top.is_text ? 0 : top.number;
  }
  std::string_view PopText() {
    if (depth_ == 0)
      return {};
    const Value& top = stack_[--depth_];
    return top.is_text ? top.text : std::string_view();
  }
  // "%+", "%=", "%A" and the rest: the second pops first.
  void Binary(char operation);
  void IncrementFirstTwo();
  // Skips from `at` to the "%e" (where `to_else`) or the "%;" that closes
  // the condition it is in, leaving `at` on that 'e' or ';'.
  void SkipBranch(std::size_t& at, bool to_else) const;

  std::string_view capability_;
  std::array<Value, kMostParameters> parameters_{};
  std::array<Value, kStackDepth> stack_{};
  std::size_t depth_ = 0;
  std::array<int, 26> static_variables_{};   // %PA to %PZ
  std::array<int, 26> dynamic_variables_{};  // %Pa to %Pz
  bool incremented_ = false;
};

void Expansion::Binary(char operation) {
  const int y = PopNumber();
  const int x = PopNumber();
  const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
  int result = 0;
  switch (operation) {
    case '+':
      result = Wrapped(ux + uy);
      break;
    case '-':
      result = Wrapped(ux - uy);
      break;
    case '*':
      result = Wrapped(ux * uy);
      break;
    case '/':
      // Dividing by 0 gives 0; the one quotient too large wraps.
      result = y == 0 ? 0 : (y == -1 ? Wrapped(0u - ux) : x / y);
      break;
    case 'm':
      result = y == 0 || y == -1 ? 0 : x % y;
      break;
    case '&':
      result = x & y;
      break;
    case '|':
      result = x | y;
      break;
    case '^':
      result = x ^ y;
      break;
    case '=':
      result = x == y;
      break;
    case '<':
      result = x < y;
      break;
    case '>':
      result = x > y;
      break;
    case 'A':
      result = x && y;
      break;
    default:  // 'O'
      result = x || y;
      break;
  }
  PushNumber(result);
}

// "%i": the first two parameters count from 1, once however often it comes.
void Expansion::IncrementFirstTwo() {
  if (incremented_)
    return;
  incremented_ = true;
  for (std::size_t i = 0; i < 2; ++i) {
    if (!parameters_[i].is_text)
      parameters_[i].number = Wrapped(static_cast<unsigned>(parameters_[i].number) + 1u);
  }
}

void Expansion::SkipBranch(std::size_t& at, bool to_else) const {
  int level = 0;
  for (++at; at < capability_.size(); ++at) {
    if (capability_[at] != '%')
      continue;
    if (++at == capability_.size())
      return;
    const char c = capability_[at];
    if (c == '?') {
      ++level;
    } else if (c == ';') {
      if (level == 0)
        return;
      --level;
    } else if (c == 'e' && to_else && level == 0) {
      return;
    }
  }
}

std::string Expansion::Run() {
  std::string out;
  const std::string_view s = capability_;
  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at] != '%') {
      out += s[at++];
      continue;
    }
    ++at;
    const PrintfField field = PrintfField::Read(s, at);
    if (at == s.size())
      break;
    const char operation = s[at];
    switch (operation) {
      case '%':
        out += '%';
        break;
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        field.PutNumber(operation, PopNumber(), out);
        break;
      case 'c':
        PutCharacter(PopNumber(), out);
        break;
      case 's':
        field.PutText(PopText(), out);
        break;
      case 'l':
        PushNumber(static_cast<int>(PopText().size()));
        break;
      case 'p':
        if (++at < s.size() && s[at] >= '1' && s[at] <= '9')
          Push(parameters_[static_cast<std::size_t>(s[at] - '1')]);
        break;
      case 'P':
        if (++at < s.size() && IsUpper(s[at]))
          static_variables_[static_cast<std::size_t>(s[at] - 'A')] = PopNumber();
        else if (at < s.size() && IsLower(s[at]))
          dynamic_variables_[static_cast<std::size_t>(s[at] - 'a')] = PopNumber();
        break;
      case 'g':
        if (++at < s.size() && IsUpper(s[at]))
          PushNumber(static_variables_[static_cast<std::size_t>(s[at] - 'A')]);
        else if (at < s.size() && IsLower(s[at]))
          PushNumber(dynamic_variables_[static_cast<std::size_t>(s[at] - 'a')]);
        break;
      case '\'':
        // "%'c'": the character's code; the closing quote is passed over.
        ++at;
        PushNumber(at < s.size() ? static_cast<unsigned char>(s[at]) : 0);
        ++at;
        break;
      case '{': {
        // "%{nn}": a decimal constant; the closing brace is passed over.
        unsigned number = 0;
        for (++at; at < s.size() && IsDigit(s[at]); ++at)
          number = number * 10u + static_cast<unsigned>(s[at] - '0');
        PushNumber(Wrapped(number));
        break;
      }
      case '!':
        PushNumber(!PopNumber());
        break;
      case '~':
        PushNumber(~PopNumber());
        break;
      case 'i':
        IncrementFirstTwo();
        break;
      case 't':
        if (PopNumber() == 0)
          SkipBranch(at, true);
        break;
      case 'e':
        // The end of a branch taken: on past the rest of the condition.
        SkipBranch(at, false);
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '<':
      case '>':
      case 'A':
      case 'O':
        Binary(operation);
        break;
      default:
        break;  // '?' and ';' only mark a condition; anything unknown is dropped
    }
    if (at >= s.size())
      break;
    ++at;
  }
  return WithoutPadding(out);
}

}  // namespace

std::string ExpandCapability(std::string_view capability,
                             std::span<const CapabilityParameter> parameters) {
  if (capability.empty())
    return {};
  return Expansion(capability, parameters).Run();
}

}  // namespace korvand::hosts
