/*
 * Makes a uniquely named directory under the system's temporary one, reads files in it by name,
 * and deletes the whole tree when the object is destroyed.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace korvand::test_support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "korvand-e2e-XXXXXX").string();
  // mkdtemp writes the name it chose over the XXXXXX in place; when it fails, path_ stays empty
  // and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr)
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty())
    fs::remove_all(path_, ignored);
}

std::string ScratchDir::Read(const std::string& name) const {
  return FileText(path_ / name);
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::Has(const std::string& name) const {
  return fs::exists(path_ / name);
}

}  // namespace korvand::test_support
