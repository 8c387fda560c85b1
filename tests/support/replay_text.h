// Edits a test makes to a replay's text: one passage replaced, and the
// compact form's check line made anew over what it then holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/replay_digest.h"

namespace korvand::test_support {

// `text` with its first `from` made `to`; a test failure when there is none.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The compact text with its check line made anew over what it holds.
inline std::string Rechecked(const std::string& text) {
  const std::string held = text.substr(0, text.rfind("check "));
  platform::Fnv1a64 hash;
  hash.Text(held);
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash.value()));
  return held + "check " + digits + "\n";
}

}  // namespace korvand::test_support
