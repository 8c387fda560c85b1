// The platform's one failure: an out-of-range value ends the program with
// the "Illegal function call" report. The address in the report names the
// operation that refused the value, so a report read off a screen still
// tells where the program stopped.
#pragma once

#include <string>

namespace korvand::platform {

enum class FailingOperation {
  kRoundToInteger,
  kConsoleSetMode,
  kConsoleSetWidth,
  kConsoleSetColor,
  kConsoleLocate,
  kConsoleCharAt,
  kKeyTrapBind,
  kKeyTrapEnable,
  kMusicPlay,
  kToneSound,
  kRandomNext,
};

// Throws ProgramEnd with status 255 and the report "Illegal function call
// in module KORVAND2 at address SSSS:OOOO".
[[noreturn]] void FailIllegalFunctionCall(FailingOperation operation);

// `x` rounded to the nearest 16-bit integer (ties to even), which must lie
// in lo..hi; anything else fails as `operation`.
int CheckedInteger(float x, int lo, int hi, FailingOperation operation);

}  // namespace korvand::platform
