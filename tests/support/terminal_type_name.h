// A terminal type as a test's name: GoogleTest takes only letters, digits
// and underscores, and terminfo names are full of dashes.
#pragma once

#include <algorithm>
#include <string>

namespace korvand::test_support {

inline std::string TerminalTypeName(std::string type) {
  std::replace(type.begin(), type.end(), '-', '_');
  return type;
}

}  // namespace korvand::test_support
