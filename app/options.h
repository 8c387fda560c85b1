// The command line: the options that tune the real terminal, and what the
// program does when asked for help or its version.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvand::app {

struct Options {
  enum class Action { kPlay, kHelp, kVersion, kUsageError };
  Action action = Action::kPlay;
  platform::PlatformOptions platform;  // --fps N, --alt-keys
  bool mute = false;                   // --mute
  std::string error;                   // for kUsageError: what was wrong, one line
};

// The arguments after the program's name.
Options ParseOptions(const std::vector<std::string>& arguments);

extern const char kHelpText[];
extern const char kUsageText[];
extern const char kVersionText[];

}  // namespace korvand::app
