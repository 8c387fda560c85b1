// A scores directory of its own for each test, inside a scratch directory
// that is removed afterwards, and ways to look at what the keeper left.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scores/table_file.h"

namespace korvand::scores {

// A private temporary directory, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvand-scores-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ScoresDirTest : public ::testing::Test {
 protected:
  // Two levels that do not exist yet, as on a first run.
  std::filesystem::path Directory() const { return scratch_.path() / "state" / "korvand"; }
  std::filesystem::path Table() const { return Directory() / "scores.json"; }

  TableRead ReadBack() const { return ReadTable(Table()); }

  void WriteTable(const std::string& text) const {
    std::filesystem::create_directories(Directory());
    std::ofstream(Table(), std::ios::binary) << text;
  }

  static std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in the directory, sorted, but for the lock file.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Directory()))
      if (entry.path().filename() != "scores.lock")
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory"; }

  ScratchDirectory scratch_;
};

}  // namespace korvand::scores
