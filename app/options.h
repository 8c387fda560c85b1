// The command line: the options that tune the real terminal, and what the
// program does when asked for help or its version.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvand::app {

struct Options {
  enum class Action { kPlay, kHelp, kVersion, kScores, kReplay, kSendPending, kUsageError };
  Action action = Action::kPlay;
  platform::PlatformOptions platform;  // --fps N, --alt-keys
  bool mute = false;                   // --mute
  bool keep_scores = true;             // --no-scores: nothing kept
  std::string record;                  // --record FILE: every game of the run
  std::string replay;                  // --replay N or FILE
  bool check = false;                  // --check: the replay checked, not shown
  std::string board;                   // --board URL: each game sent there
  std::string name;                    // --name NAME: the player's there
  bool no_board = false;               // --no-board: none, whatever the settings say
  std::string error;                   // for kUsageError: what was wrong, one line
};

// A --replay argument that is a rank of the scores table: digits only.
[[nodiscard]] bool IsRank(const std::string& replay, int& rank);

// The arguments after the program's name.
Options ParseOptions(const std::vector<std::string>& arguments);

extern const char kHelpText[];
extern const char kUsageText[];
extern const char kVersionText[];

}  // namespace korvand::app
