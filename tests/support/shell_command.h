// Commands for sh: one word quoted so that sh reads it back unchanged, and
// a command line run with its standard output and exit status.
#pragma once

#include <string>

namespace korvand::test_support {

// `text` as one sh word, whatever it holds.
std::string Quoted(const std::string& text);

struct CommandResult {
  int status = -1;     // the exit status; -1 when it did not exit
  std::string output;  // standard output
};
CommandResult RunShell(const std::string& command);

}  // namespace korvand::test_support
