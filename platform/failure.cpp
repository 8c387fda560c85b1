/*
 * Turns a refused value into the exception that ends the program. CheckedInteger rounds and tests
 * a number; FailIllegalFunctionCall builds the report from a fixed segment and the operation's
 * offset, then throws it. A caller that gets a value back can rely on its range.
 */
#include "platform/failure.h"

#include <cmath>
#include <cstdio>

#include "platform/program_end.h"

namespace korvand::platform {

namespace {

// The code segment of the platform module, and one offset per operation.
constexpr unsigned kSegment = 0x1F4A;

unsigned OffsetOf(FailingOperation operation) {
  switch (operation) {
    case FailingOperation::kRoundToInteger:
      return 0x0112;
    case FailingOperation::kConsoleSetMode:
      return 0x0230;
    case FailingOperation::kConsoleSetWidth:
      return 0x0254;
    case FailingOperation::kConsoleSetColor:
      return 0x0291;
    case FailingOperation::kConsoleLocate:
      return 0x02C6;
    case FailingOperation::kConsoleCharAt:
      return 0x0318;
    case FailingOperation::kKeyTrapBind:
      return 0x0407;
    case FailingOperation::kKeyTrapEnable:
      return 0x042B;
    case FailingOperation::kMusicPlay:
      return 0x0563;
    case FailingOperation::kToneSound:
      return 0x05A8;
    case FailingOperation::kRandomNext:
      return 0x0675;
  }
  // Reached only by a value with no case above; without a default label, a compiler can warn when
  // a new enumerator is left out.
  return 0xFFFF;
}

std::string IllegalFunctionCallReport(FailingOperation operation) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", kSegment, OffsetOf(operation));
  return std::string("Illegal function call in module KORVAND2 at address ") + address;
}

}  // namespace

void FailIllegalFunctionCall(FailingOperation operation) {
  throw ProgramEnd{255, IllegalFunctionCallReport(operation)};
}

int CheckedInteger(float x, int lo, int hi, FailingOperation operation) {
  // nearbyint under the default rounding mode rounds ties to even.
  const double rounded = std::nearbyint(static_cast<double>(x));
  // Negated so that NaN, for which both comparisons are false, is refused too. This must precede
  // the cast, since converting an out-of-range double to int is undefined.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    FailIllegalFunctionCall(operation);
  }
  const int value = static_cast<int>(rounded);
  if (value < lo || value > hi) {
    FailIllegalFunctionCall(operation);
  }
  return value;
}

}  // namespace korvand::platform
