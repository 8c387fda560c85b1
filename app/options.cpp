/*
 * Reads the arguments from left to right into one Options, then judges which of them may not go
 * together. That second step waits until all are read, so a conflict is found in whatever order
 * the options came. The first mistake ends the reading and comes back as the action kUsageError
 * with its text, so nothing is printed or thrown for it here. Help and version return as soon as
 * they are met, ahead of anything that follows them.
 */
#include "app/options.h"

#include <string_view>

#include "platform/frames_per_second.h"

namespace korvand::app {

using platform::ParseFramesPerSecond;

namespace {

// Starts from fresh Options, so nothing read before the mistake is carried along.
Options UsageError(std::string error) {
  Options options;
  options.action = Options::Action::kUsageError;
  options.error = std::move(error);
  return options;
}

// The value of "--name VALUE" or "--name=VALUE"; false when it is missing.
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
                 std::string_view& value) {
  // The argument must already have passed Is for this name: if it is not the name itself, an "="
  // follows, and "--name=Ann" is cut after 7 characters to "Ann". The value is a view into
  // `arguments`, valid only as long as they are.
  const std::string_view argument = arguments[i];
  if (argument != name) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (i + 1 == arguments.size())
    return false;
  // Moves the caller's index on, so the loop does not read the value as an option of its own. The
  // next argument is taken whatever it looks like, even with a leading dash.
  value = arguments[++i];
  return true;
}

// Asks for the "=" right after the name, so "--recorder" is not taken for "--record".
bool Is(std::string_view argument, std::string_view name) {
  return argument == name || (argument.size() > name.size() && argument.starts_with(name) &&
                              argument[name.size()] == '=');
}

// What may not go together, once every option is read.
Options Checked(Options options, bool fps_given) {
  // An empty text can stand for "not given" here, because ParseOptions refuses an empty value for
  // --replay, --record, --board and --name.
  const bool replaying = !options.replay.empty();
  if (options.check && !replaying)
    return UsageError("--check checks a replay: give it with --replay FILE");
  if (options.action == Options::Action::kScores && (replaying || !options.record.empty()))
    return UsageError("--scores prints the table and plays nothing");
  if (replaying && !options.record.empty())
    return UsageError("--record records play, not a replay");
  // `fps_given` is needed because the rate alone cannot show whether it was asked for: "--fps 10"
  // gives the same number as the default. When both options were given, only --alt-keys is named.
  if (replaying && (options.platform.alt_keys || fps_given))
    return UsageError("a replay plays with the options it was recorded with: leave out " +
                      std::string(options.platform.alt_keys ? "--alt-keys" : "--fps"));
  const bool boarded = !options.board.empty() || !options.name.empty();
  if (boarded && options.no_board)
    return UsageError("--no-board sends nothing: leave out --board and --name");
  if (boarded && (replaying || options.action != Options::Action::kPlay))
    return UsageError("--board and --name send the games played, not a replay or the table");
  if (options.action == Options::Action::kSendPending && (replaying || !options.record.empty()))
    return UsageError("--send-pending sends the runs waiting and plays nothing");
  // Done last, as the checks above expect a replay still to have the action kPlay. A replay with
  // --scores or --send-pending was refused before this, so neither action is overwritten.
  if (replaying && options.action == Options::Action::kPlay)
    options.action = Options::Action::kReplay;
  return options;
}

}  // namespace

bool IsRank(const std::string& replay, int& rank) {
  // Four digits at most keep std::stoi within int, so it cannot throw: "12" is a rank, "12345" is
  // not and is left to be read as something else. Leading zeros and 0 itself pass, so the range is
  // not checked here. `rank` is untouched when the answer is false.
  if (replay.empty() || replay.size() > 4 ||
      replay.find_first_not_of("0123456789") != std::string::npos)
    return false;
  rank = std::stoi(replay);
  return true;
}

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool fps_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Returns without Checked, so a conflict among the options before it is not reported.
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
    } else if (argument == "--check") {
      options.check = true;
    } else if (argument == "--scores") {
      options.action = Options::Action::kScores;
    } else if (argument == "--no-scores") {
      options.keep_scores = false;
    } else if (argument == "--no-board") {
      options.no_board = true;
    } else if (argument == "--send-pending") {
      // Shares the action field with --scores, so the later of the two decides.
      options.action = Options::Action::kSendPending;
    } else if (Is(argument, "--board") || Is(argument, "--name")) {
      // Cuts "--board=URL" back to "--board" (7 characters) or "--name=NAME" to "--name" (6), the
      // bare form OptionValue compares with and the messages show.
      const std::string_view name = argument.substr(0, argument.starts_with("--board") ? 7 : 6);
      std::string_view value;
      if (!OptionValue(arguments, i, name, value) || value.empty())
        return UsageError(std::string(name) + (name == "--board" ? " needs the board's address"
                                                                 : " needs the name to play as"));
      (name == "--board" ? options.board : options.name) = std::string(value);
    } else if (Is(argument, "--record") || Is(argument, "--replay")) {
      // Both names are 8 characters long, so one cut serves either.
      const std::string_view name = argument.substr(0, 8);
      std::string_view value;
      if (!OptionValue(arguments, i, name, value) || value.empty())
        return UsageError(std::string(name) + (name == "--record"
                                                   ? " needs the file to write the games to"
                                                   : " needs a rank of --scores or a replay file"));
      (name == "--record" ? options.record : options.replay) = std::string(value);
    } else if (argument == "--fps" || argument.starts_with("--fps=")) {
      // Set before the value is looked at, and for the default rate too, for the check against a
      // replay.
      fps_given = true;
      std::string_view value;
      if (argument == "--fps") {
        if (i + 1 == arguments.size())
          return UsageError("--fps needs a number of frames per second");
        value = arguments[++i];
      } else {
        value = argument.substr(6);
      }
      // Writes the rate straight into the options when the value is accepted.
      if (!ParseFramesPerSecond(value, options.platform.frames_per_second))
        return UsageError("--fps takes 1 to 1000, or 0 for no pace, not '" + std::string(value) +
                          "'");
    } else if (argument.starts_with("-")) {
      return UsageError("unknown option '" + std::string(argument) + "'");
    } else {
      return UsageError("unexpected argument '" + std::string(argument) + "'");
    }
  }
  return Checked(std::move(options), fps_given);
}

// Main prints this right after "korvand: " and adds no line end, so the text brings its own. A new
// option in ParseOptions needs its place here and in kHelpText, as neither is derived from the
// code.
const char kUsageText[] =
    "usage: korvand [--fps N] [--alt-keys] [--mute] [--no-scores] [--record FILE] "
    "[--board URL --name NAME | --no-board] | --send-pending | "
    "--replay N|FILE|LINK [--check] | --scores | -h | -V\n";

// The version is the project's one version number, given by the build.
const char kVersionText[] = "Kor-Vand " KORVAND_VERSION
                            "\n"
                            "Copyright (c) 2026 the Kor-Vand developers\n"
                            "MIT License: free to use, copy, change and pass on; no warranty.\n";

// Fits a terminal of 80 x 24; the manual page korvand(6) tells the rest.
const char kHelpText[] =
    "usage: korvand [--fps N] [--alt-keys] [--mute] [--no-scores] [--record FILE]\n"
    "       korvand --replay N|FILE|LINK [--check] | --scores | --send-pending | -V\n"
    "\n"
    "Torpedo the ships that pass above the sight before the clock runs out.\n"
    "Keys: Left, Right set the sight moving; Up stops it (keypad 4 6 8 with NumLock\n"
    "off); F10 fires; F1 ends the game; Ctrl-C leaves at once; Ctrl-Z suspends.\n"
    "Options:\n"
    "  --fps N          frames per second, 1 to 1000, or 0 unpaced (default 10)\n"
    "  --alt-keys       during play, Space acts as F10 and Escape as F1\n"
    "  --mute           no sound\n"
    "  --no-scores      keep no score (the ten best are kept in ~/.local/state)\n"
    "  --record FILE    write every game of the run to FILE\n"
    "  --board URL --name NAME  send each game to a board as NAME (or --no-board)\n"
    "  --scores         print the ten best games\n"
    "  --replay N|FILE|LINK  play back game N of --scores, or the games in FILE\n"
    "                   or a shared link: Escape or q ends it, Space pauses it\n"
    "  --check          with --replay: no terminal, full speed, every game checked\n"
    "  -h, --help / -V, --version  this text / the version and the licence\n"
    "\n"
    "Needs a terminal of at least 80 x 24. Boxes, blocks and shades are drawn in\n"
    "a UTF-8 locale (LANG=C.UTF-8), with ASCII stand-ins in any other.\n"
    "Terminals that keep F10 or F1 for their menus: free the keys in their\n"
    "settings (man korvand tells how), or play with --alt-keys.\n";

}  // namespace korvand::app
