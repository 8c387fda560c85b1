// Golden files: what a test produced compared with the file kept in the
// tree, or, with KORVAND_REGENERATE_GOLDEN=1, the file written anew from it
// (review the diff before keeping it). The one place both golden suites
// compare and rewrite.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvand::test_support {

inline bool RegeneratingGolden() {
  const char* flag = std::getenv("KORVAND_REGENERATE_GOLDEN");
  return flag != nullptr && std::string(flag) == "1";
}

inline std::string ReadGolden(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `actual` against the file at `path`; `what` says what differs when it does.
inline void ExpectGolden(const std::filesystem::path& path, const std::string& actual,
                         const std::string& what) {
  if (RegeneratingGolden()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << actual;
    out.flush();
    ASSERT_TRUE(out) << "cannot write " << path;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
  EXPECT_EQ(ReadGolden(path), actual) << what << " " << path;
}

}  // namespace korvand::test_support
