// The real program's options and its refusal to run without a terminal.
#include <gtest/gtest.h>

#include <string>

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

TEST_F(Options, VersionNamesTheGameAndItsLicence) {
  const CommandResult result = Run("--version", "2>&1");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "Kor-Vand 1.0\nMIT License\n");
}

TEST_F(Options, HelpTellsTheOptionsAndTheAltKeys) {
  const CommandResult result = Run("--help");
  EXPECT_EQ(result.status, 0);
  for (const char* text :
       {"--fps N", "--alt-keys", "--mute", "Space", "Escape", "F10", "F1", "80 x 24", "UTF-8"})
    EXPECT_NE(result.output.find(text), std::string::npos) << text;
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
  EXPECT_NE(on_stderr.output.find("usage: korvand"), std::string::npos) << on_stderr.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedArguments,
                         ::testing::Values("--fps", "--fps x", "--fps -1", "--fps 1001",
                                           "--fps 10x", "--fps ' 5'", "--fps=", "--frames 5", "-h",
                                           "stray", "--mute extra", "--alt-keys --nope"));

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
  EXPECT_NE(stderr_text.output.find("not a terminal"), std::string::npos);
  EXPECT_EQ(stderr_text.output.find('\n'), stderr_text.output.size() - 1) << stderr_text.output;
}

}  // namespace
}  // namespace korvand::e2e
