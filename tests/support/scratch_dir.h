// A private temporary directory for one test, removed with all it holds.
#pragma once

#include <filesystem>
#include <string>

namespace korvand::test_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string Read(const std::string& name) const;  // empty when missing
  bool Has(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The whole of a file as it is now; empty when missing.
[[nodiscard]] std::string FileText(const std::filesystem::path& file);

}  // namespace korvand::test_support
