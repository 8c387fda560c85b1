// The real program's options and its refusal to run without a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/replay_file.h"
#include "tests/support/program_under_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

using test_support::CommandResult;
using test_support::KorvandBinary;
using test_support::Quoted;
using test_support::RunShell;

// Runs the program through a shell with no terminal on its standard input and checks the exit
// status and the text it prints. Run() builds the command line, and Lines() splits the output
// where the number of lines matters. The statuses form a scheme the tests rely on: 0 for success,
// 1 for a failed run such as a missing terminal or a replay that differs, 2 for refused arguments
// or replay files. The replay tests add a scratch directory, so that altered copies never touch
// the golden games.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  }
  // Runs the program with `arguments`, standard input from /dev/null.
  static CommandResult Run(const std::string& arguments, const std::string& streams = "") {
    // The arguments are spliced in unquoted, so the shell splits them and a path needs Quoted()
    // from the caller. The redirections in streams are applied from left to right: "2>&1
    // >/dev/null" first points standard error at the captured output and then discards standard
    // output, which leaves the errors alone.
    return RunShell(Quoted(KorvandBinary()) + " " + arguments + " </dev/null " + streams);
  }
};

// A newline at the very end adds no empty line: "a\nb\n" gives two lines, and empty text gives
// none.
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
  // The directory is kept with its slash. For a name without a slash, rfind gives npos, and npos +
  // 1 wraps to 0, so the page is looked for in the current directory. A page that cannot be opened
  // skips the loop and gives the empty version.
  std::ifstream page(binary.substr(0, binary.rfind('/') + 1) + "korvand.6");
  // The re delimiter is needed because the pattern itself contains )" and would end a plain raw
  // string there.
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
  // Takes 1.0 or 1.0.2 but not a bare 1. An empty version fails as well, so a missing manual page
  // stops the test here.
  ASSERT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+(\.\d+)?)"))) << version;
  for (const char* option : {"--version", "-V"}) {
    // Standard error is merged in, so a stray warning would break the count of three lines.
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
  // Only the presence of each text is checked, not its order or wording around it.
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
  // Each pass measures one line without its newline. The length is in bytes, so a character
  // outside ASCII counts for more than one column, which makes the limit stricter, never looser.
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
      // Standard error has to be pointed at the captured output first; in the other order it would
      // follow standard output into the full device or the closed descriptor, and the message
      // would be lost. Writes to /dev/full fail for want of space, and >&- leaves no descriptor at
      // all.
      const CommandResult result = Run(option, std::string("2>&1 ") + output);
      EXPECT_EQ(result.status, 1) << option << " " << output;
      EXPECT_NE(result.output.find("korvand: cannot write to standard output"), std::string::npos)
          << option << " " << output << ": " << result.output;
    }
  }
}

class RefusedArguments : public Options, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedArguments, GiveTheUsageOnStandardErrorAndStatus2) {
  // Two runs, one for each stream: the first shows that nothing goes to standard output, the
  // second captures standard error alone.
  const CommandResult on_stdout = Run(GetParam(), "2>/dev/null");
  EXPECT_EQ(on_stdout.status, 2);
  EXPECT_EQ(on_stdout.output, "");
  const CommandResult on_stderr = Run(GetParam(), "2>&1 >/dev/null");
  const std::vector<std::string> lines = Lines(on_stderr.output);
  // The reason and then the usage. A refused replay file also ends with status 2 but says one
  // line, so the count tells the two refusals apart.
  ASSERT_EQ(lines.size(), 2u) << on_stderr.output;
  for (const std::string& line : lines)
    EXPECT_TRUE(line.starts_with("korvand: ")) << line;
  EXPECT_TRUE(lines[1].starts_with("korvand: usage: korvand ")) << lines[1];
}

// -1 and 1001 lie just outside the accepted range of 0 to 1000. The quotes in ' 5' are for the
// shell, so the program gets the space as part of the value. "--he" shows that shortened long
// options, which getopt_long would accept, are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArguments,
    ::testing::Values("--fps", "--fps x", "--fps -1", "--fps 1001", "--fps 10x", "--fps ' 5'",
                      "--fps=", "--frames 5", "-v", "-hV", "--he", "stray", "--mute extra",
                      "--alt-keys --nope", "--check", "--check --mute", "--replay", "--record",
                      "--replay=", "--record=", "--replay 1 --record x", "--replay 1 --alt-keys",
                      "--replay 1 --fps 20", "--scores --replay 1", "--scores --record x"));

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
  // The first newline is also the last character, so there is exactly one line. With empty output
  // both sides would equal npos, which is why the check of the prefix above is needed too.
  EXPECT_EQ(stderr_text.output.find('\n'), stderr_text.output.size() - 1) << stderr_text.output;
}

// Replays checked with no terminal: each game's score and whether it played
// as recorded; a file that is no good replay refused in one line, status 2.
class ReplayCheck : public Options {
 protected:
  static std::string GoldenGame(const std::string& name) {
    return std::string(KORVAND_SOURCE_DIR) + "/tests/games/" + name + ".replay";
  }
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // caller starts the program on the returned path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (files_.path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A file that cannot be opened gives an empty string, which callers have to check for.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  test_support::ScratchDir files_;
};

TEST_F(ReplayCheck, AGoldenGameChecksAsRecorded) {
  const CommandResult result =
      Run("--replay " + Quoted(GoldenGame("golden_two_games")) + " --check");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "game 1: score 33800 in 1494 frames: as recorded\n"
            "game 2: score 2600 in 230 frames: as recorded\n");
}

TEST_F(ReplayCheck, AGameThatPlaysDifferentlyNamesItsFirstFrameAndFails) {
  platform::ReplayReading reading = platform::ReadReplay(Read(GoldenGame("plain")));
  ASSERT_TRUE(reading.replay);
  // Flips one bit of one digest. Index 16 counts from zero, so the program names frame 17. The
  // replay is then written anew by WriteReplay, and the program reports a game that differs, not a
  // damaged file.
  reading.replay->games[0].frame_digests[16] ^= 1;
  const std::string path = Write("changed.replay", platform::WriteReplay(*reading.replay));
  const CommandResult result = Run("--replay " + Quoted(path) + " --check");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "game 1: recorded score 800 in 594 frames: differs: frame 17 differs\n");
}

struct BadReplay {
  const char* name;
  // Owns its text, since two of the cases are built at run time from the golden game.
  std::string text;
  const char* message;  // what the one line says after the file's name
};

TEST_F(ReplayCheck, ABadFileIsRefusedInOneLineWithStatus2) {
  const std::string good = Read(GoldenGame("f1_in_explosion"));
  ASSERT_FALSE(good.empty());
  std::string changed = good;
  // Edits the text directly and leaves the recorded checksum as it was, so the mismatch is found.
  // Should the golden game no longer hold "score 1000", find gives npos and replace throws
  // std::out_of_range.
  changed.replace(changed.find("score 1000"), 10, "score 1100");
  const BadReplay cases[] = {
      {"scores.json", "{\"games\": []}\n", " is not a replay file"},
      {"cut.replay", good.substr(0, good.size() / 2), " is truncated: "},
      {"new.replay", "korvand-replay 7\ngame\n", " is a replay of a newer version (format 7;"},
      {"changed.replay", changed, " is damaged: game 1 does not match its checksum"},
  };
  for (const BadReplay& bad : cases) {
    const std::string path = Write(bad.name, bad.text);
    // Without --check the replay would need a terminal, and its absence gives status 1. Getting 2
    // both ways shows that the file is judged first.
    for (const char* check : {" --check", ""}) {
      const CommandResult result = Run("--replay " + Quoted(path) + check, "2>&1");
      EXPECT_EQ(result.status, 2) << bad.name << check;
      const std::vector<std::string> lines = Lines(result.output);
      ASSERT_EQ(lines.size(), 1u) << bad.name << ": " << result.output;
      // Compares only the beginning, so details after the message, such as where a file was cut,
      // stay free to change.
      EXPECT_TRUE(lines[0].starts_with("korvand: " + path + bad.message)) << lines[0];
    }
  }
  // Only "x" is created; "x-missing" beside it does not exist, in a directory that does.
  const CommandResult missing = Run("--replay " + Quoted(Write("x", "") + "-missing"), "2>&1");
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.output.starts_with("korvand: cannot read ")) << missing.output;
}

TEST_F(ReplayCheck, ScoresWithNoneKeptYetSayItInOneLine) {
  // Points the state directory at the empty scratch directory, so scores kept by the user running
  // the tests cannot appear. The assignment has to stand before the command, which Run() has no
  // place for.
  const CommandResult result =
      test_support::RunShell("XDG_STATE_HOME=" + Quoted(files_.path().string()) + " " +
                             Quoted(KorvandBinary()) + " --scores </dev/null");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Lines(result.output).size(), 1u) << result.output;
}

}  // namespace
}  // namespace korvand::e2e
