#include "app/options.h"

#include <string_view>

#include "platform/frames_per_second.h"

namespace korvand::app {

using platform::ParseFramesPerSecond;

namespace {

Options UsageError(std::string error) {
  Options options;
  options.action = Options::Action::kUsageError;
  options.error = std::move(error);
  return options;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (argument == "--version" || argument == "-V") {
      options.action = Options::Action::kVersion;
      return options;
    }
    if (argument == "--alt-keys") {
      options.platform.alt_keys = true;
    } else if (argument == "--mute") {
      options.mute = true;
    } else if (argument == "--fps" || argument.starts_with("--fps=")) {
      std::string_view value;
      if (argument == "--fps") {
        if (i + 1 == arguments.size())
          return UsageError("--fps needs a number of frames per second");
        value = arguments[++i];
      } else {
        value = argument.substr(6);
      }
      if (!ParseFramesPerSecond(value, options.platform.frames_per_second))
        return UsageError("--fps takes 1 to 1000, or 0 for no pace, not '" + std::string(value) +
                          "'");
    } else if (argument.starts_with("-")) {
      return UsageError("unknown option '" + std::string(argument) + "'");
    } else {
      return UsageError("unexpected argument '" + std::string(argument) + "'");
    }
  }
  return options;
}

const char kUsageText[] = "usage: korvand [--fps N] [--alt-keys] [--mute] [-h] [-V]\n";

// The version is the project's one version number, given by the build.
const char kVersionText[] = "Kor-Vand " KORVAND_VERSION
                            "\n"
                            "Copyright (c) 2026 the Kor-Vand developers\n"
                            "MIT License: free to use, copy, change and pass on; no warranty.\n";

// Fits a terminal of 80 x 24; the manual page korvand(6) tells the rest.
const char kHelpText[] =
    "usage: korvand [--fps N] [--alt-keys] [--mute] [-h] [-V]\n"
    "\n"
    "Torpedo the ships that pass above the sight before the clock runs out.\n"
    "\n"
    "Keys in play:\n"
    "  Left, Right   set the sight moving left or right\n"
    "  Up            stop the sight\n"
    "  keypad 4 6 8  the same with NumLock off (with NumLock on they type digits)\n"
    "  F10           fire a torpedo\n"
    "  F1            end the game\n"
    "  Ctrl-C        leave at once; Ctrl-Z suspends until fg\n"
    "\n"
    "Options:\n"
    "  --fps N       frames per second, 1 to 1000, or 0 unpaced (default 10)\n"
    "  --alt-keys    during play, Space acts as F10 and Escape as F1\n"
    "  --mute        no sound\n"
    "  -h, --help    this text\n"
    "  -V, --version the version and the licence\n"
    "\n"
    "Needs a terminal of at least 80 x 24. Boxes, blocks and shades are drawn in\n"
    "a UTF-8 locale (LANG=C.UTF-8), with ASCII stand-ins in any other.\n"
    "Terminals that keep F10 or F1 for their menus: free the keys in their\n"
    "settings (man korvand tells how), or play with --alt-keys.\n";

}  // namespace korvand::app
