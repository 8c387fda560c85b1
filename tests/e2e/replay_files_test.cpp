// --replay FILE --check on files that are no plain replay: each refused
// with status 2 and one line that says what the file is, read no further
// than a replay may go, or read as the replay it is where an editor only
// changed its line ends or put a byte order mark before it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/program_under_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::FileText;
using test_support::KorvandBinary;
using test_support::Quoted;
using test_support::RunShell;
using test_support::ScratchDir;

std::string Golden() {
  return FileText(std::string(KORVAND_SOURCE_DIR) + "/tests/games/f1_in_explosion.replay");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct ReplayFile {
  const char* name;
  int status;
  const char* output;  // what standard error (status 2) or output (0) starts with
};

class ReplayFileChecked : public ::testing::TestWithParam<ReplayFile> {
 protected:
  // The file the case names, made in the scratch directory.
  std::string Make() {
    const std::string name = GetParam().name;
    const fs::path file = files_.path() / "game.replay";
    std::string text = Golden();
    if (name == "Directory") {
      fs::create_directory(file);
    } else if (name == "DevZero") {
      return "/dev/zero";
    } else if (name == "SparseGigabyte") {
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
      EXPECT_EQ(ftruncate(fd, off_t{1} << 30), 0);
      close(fd);
    } else if (name == "TitleSequenceInAWord") {
      std::ofstream(file, std::ios::binary)
          << Replaced(text, "seconds 33", "seconds 3\x1b]0;owned\x07");
    } else {
      if (name == "CrLfLineEnds" || name == "ByteOrderMarkAndCrLf") {
        std::string crlf;
        for (const char c : text)
          crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        text = crlf;
      }
      if (name != "CrLfLineEnds")
        text = "\xEF\xBB\xBF" + text;
      std::ofstream(file, std::ios::binary) << text;
    }
    return file.string();
  }
  ScratchDir files_;
};

TEST_P(ReplayFileChecked, SaysWhatTheFileIsOrReadsItAsItsReplay) {
  if (KorvandBinary().empty())
    GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  const std::string file = Make();
  const fs::path err = files_.path() / "stderr";
  // A memory limit, so that a reader without bound fails here, not the
  // machine; AddressSanitizer reserves more address space than any limit.
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 2000000; ";
#endif
  const test_support::CommandResult run =
      RunShell(limit + Quoted(KorvandBinary()) + " --replay " + Quoted(file) +
               " --check </dev/null 2>" + Quoted(err.string()));
  EXPECT_EQ(run.status, GetParam().status) << FileText(err);
  const std::string shown = GetParam().status == 0 ? run.output : FileText(err);
  std::string expected = GetParam().output;
  if (expected.find("FILE") != std::string::npos)
    expected = Replaced(expected, "FILE", file);
  EXPECT_TRUE(shown.starts_with(expected)) << shown;
  if (GetParam().status != 0) {
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "a control byte of the file was printed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayFileChecked,
    ::testing::Values(
        ReplayFile{"Directory", 2, "korvand: FILE is a directory, not a replay file\n"},
        ReplayFile{"DevZero", 2, "korvand: FILE is too large for a replay (more than 64 MiB)\n"},
        ReplayFile{"SparseGigabyte", 2,
                   "korvand: FILE is too large for a replay (more than 64 MiB)\n"},
        ReplayFile{"TitleSequenceInAWord", 2,
                   "korvand: FILE is damaged: line 4: \"3\\x1b]0;owned\\x07\" is not a number"},
        ReplayFile{"CrLfLineEnds", 0, "game 1: score 1000 in "},
        ReplayFile{"ByteOrderMark", 0, "game 1: score 1000 in "},
        ReplayFile{"ByteOrderMarkAndCrLf", 0, "game 1: score 1000 in "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e
