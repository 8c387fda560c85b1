// The real program's options and its refusal to run without a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_under_test.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

using test_support::CommandResult;
using test_support::KorvandBinary;
using test_support::Quoted;
using test_support::RunShell;

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  }
  // Runs the program with `arguments`, standard input from /dev/null.
  static CommandResult Run(const std::string& arguments, const std::string& streams = "") {
    return RunShell(Quoted(KorvandBinary()) + " " + arguments + " </dev/null " + streams);
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The version in the header of the manual page the build made beside the
// program, or empty.
std::string ManualPageVersion() {
  const std::string binary = KorvandBinary();
  std::ifstream page(binary.substr(0, binary.rfind('/') + 1) + "korvand.6");
  const std::regex header(R"re(^\.TH KORVAND 6 \S+ "Kor-Vand ([^"]+)")re");
  std::smatch match;
  for (std::string line; std::getline(page, line);) {
    if (std::regex_search(line, match, header))
      return match[1];
  }
  return "";
}

// The same version as the manual page's header: both come from the build.
TEST_F(Options, VersionNamesTheGameItsCopyrightAndLicence) {
  const std::string version = ManualPageVersion();
  ASSERT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+(\.\d+)?)"))) << version;
  for (const char* option : {"--version", "-V"}) {
    const CommandResult result = Run(option, "2>&1");
    EXPECT_EQ(result.status, 0) << option;
    const std::vector<std::string> lines = Lines(result.output);
    ASSERT_EQ(lines.size(), 3u) << option << ": " << result.output;
    EXPECT_EQ(lines[0], "Kor-Vand " + version) << option;
    EXPECT_TRUE(lines[1].starts_with("Copyright (c) ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("MIT License")) << lines[2];
  }
}

TEST_F(Options, HelpTellsTheOptionsTheKeysTheKeypadAndTheLocale) {
  const CommandResult result = Run("--help");
  EXPECT_EQ(result.status, 0);
  for (const char* text : {"--fps N", "--alt-keys", "--mute", "-h, --help", "-V, --version",
                           "Space", "Escape", "F10", "F1", "NumLock", "80 x 24", "UTF-8", "ASCII"})
    EXPECT_NE(result.output.find(text), std::string::npos) << text;
  const CommandResult short_form = Run("-h");
  EXPECT_EQ(short_form.status, 0);
  EXPECT_EQ(short_form.output, result.output);
}

TEST_F(Options, HelpFitsAnEightyByTwentyFourTerminal) {
  const std::string help = Run("--help").output;
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    ++lines;
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  EXPECT_LT(lines, 24);  // and the shell's prompt after it
}

// Nothing of the text reached anyone: said on standard error, status 1.
TEST_F(Options, HelpOrVersionIntoAFullOrClosedOutputFails) {
  for (const char* option : {"--help", "--version"}) {
    for (const char* output : {">/dev/full", ">&-"}) {
      const CommandResult result = Run(option, std::string("2>&1 ") + output);
      EXPECT_EQ(result.status, 1) << option << " " << output;
      EXPECT_NE(result.output.find("korvand: cannot write to standard output"), std::string::npos)
          << option << " " << output << ": " << result.output;
    }
  }
}

class RefusedArguments : public Options, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedArguments, GiveTheUsageOnStandardErrorAndStatus2) {
  const CommandResult on_stdout = Run(GetParam(), "2>/dev/null");
  EXPECT_EQ(on_stdout.status, 2);
  EXPECT_EQ(on_stdout.output, "");
  const CommandResult on_stderr = Run(GetParam(), "2>&1 >/dev/null");
  const std::vector<std::string> lines = Lines(on_stderr.output);
  ASSERT_EQ(lines.size(), 2u) << on_stderr.output;
  for (const std::string& line : lines)
    EXPECT_TRUE(line.starts_with("korvand: ")) << line;
  EXPECT_TRUE(lines[1].starts_with("korvand: usage: korvand ")) << lines[1];
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedArguments,
                         ::testing::Values("--fps", "--fps x", "--fps -1", "--fps 1001",
                                           "--fps 10x", "--fps ' 5'", "--fps=", "--frames 5", "-v",
                                           "-hV", "--he", "stray", "--mute extra",
                                           "--alt-keys --nope"));

TEST_F(Options, AcceptedFramesPerSecondStillNeedATerminal) {
  // Parsed fine, then refused for the missing terminal: status 1, not 2.
  for (const char* arguments : {"--fps 0", "--fps 1", "--fps 1000", "--fps=25 --alt-keys --mute"}) {
    EXPECT_EQ(Run(arguments, "2>/dev/null").status, 1) << arguments;
  }
}

TEST_F(Options, WithoutATerminalItSaysSoInOneLineAndDrawsNothing) {
  const CommandResult stdout_text = Run("", "2>/dev/null");
  EXPECT_EQ(stdout_text.status, 1);
  EXPECT_EQ(stdout_text.output, "");
  const CommandResult stderr_text = Run("", "2>&1 >/dev/null");
  EXPECT_TRUE(stderr_text.output.starts_with("korvand: ")) << stderr_text.output;
  EXPECT_NE(stderr_text.output.find("not a terminal"), std::string::npos);
  EXPECT_EQ(stderr_text.output.find('\n'), stderr_text.output.size() - 1) << stderr_text.output;
}

}  // namespace
}  // namespace korvand::e2e
