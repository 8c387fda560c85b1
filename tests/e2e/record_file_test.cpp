// The --record file as a player relies on it: refused at start when it is
// no regular file, left as it was until a game is there to write, replaced
// whole after each game, so that what it held survives a full disk, and a
// game that could not be recorded is a failure told once.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::CommandResult;
using test_support::FileText;
using test_support::Quoted;
using test_support::RunShell;
using test_support::ScratchDir;

// `--replay FILE --check` by the program under test, standard error with
// standard output.
CommandResult Check(const fs::path& file) {
  return RunShell(Quoted(KorvandBinary()) + " --replay " + Quoted(file.string()) +
                  " --check </dev/null 2>&1");
}

class RecordFile : public EndToEnd {
 protected:
  void StartWith(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> all = {"--mute", "--no-scores"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Launch({.arguments = all, .wrapper = wrapper});
  }
  // Ends the game on the playfield by F1 and waits for its question.
  void EndTheGame() {
    pane().Keys({"F1"});
    ASSERT_TRUE(Shows(ShowsGameOver)) << pane().Capture().Text();
  }
  void Answer(const std::string& answer) {
    pane().Type(answer);
    pane().Keys({"Enter"});
  }
  void PlayOneGameAndLeave(const std::vector<std::string>& arguments) {
    StartWith(arguments);
    ASSERT_TRUE(GoToPlayfield()) << pane().Capture().Text();
    EndTheGame();
    Answer("n");
    ASSERT_TRUE(game().Ended()) << pane().Capture().Text();
  }
  ScratchDir files_;
};

// A FIFO, a device, a directory or a pipe: refused before anything else,
// in one line with status 2, without waiting on the target; standard input
// is no terminal, so a check made later would say that instead.
struct Target {
  const char* name;
  const char* kind;  // as the line names it
};

class RefusedTarget : public ::testing::TestWithParam<Target> {};

TEST_P(RefusedTarget, EndsWithStatus2AndOneLineBeforeTheTerminalIsTaken) {
  if (KorvandBinary().empty())
    GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  ScratchDir files;
  const std::string name = GetParam().name;
  std::string target = (files.path() / "target").string();
  if (name == "Fifo")
    ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
  else if (name == "Directory")
    fs::create_directory(target);
  else if (name == "Device")
    target = "/dev/null";
  else
    target = "/dev/stdout";
  const std::string err = (files.path() / "stderr").string();
  const std::string status = (files.path() / "status").string();
  // The pipe is the program's standard output; a blocked open ends at the timeout.
  const CommandResult run = RunShell("(timeout 20 " + Quoted(KorvandBinary()) + " --record " +
                                     Quoted(target) + " </dev/null 2>" + Quoted(err) +
                                     "; echo $? >" + Quoted(status) + ") | cat >/dev/null");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(FileText(status), "2\n");
  const std::string line = FileText(err);
  EXPECT_TRUE(line.starts_with("korvand: cannot record in " + target + ": it is ")) << line;
  EXPECT_NE(line.find(GetParam().kind), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  if (name == "Directory") {
    EXPECT_TRUE(fs::is_empty(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTarget,
                         ::testing::Values(Target{"Fifo", "a pipe or FIFO"},
                                           Target{"Device", "a device"},
                                           Target{"Directory", "a directory"},
                                           Target{"Pipe", "a pipe or FIFO"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that writes no game leaves an existing file as it was; where no
// file stood it writes a valid replay of no game.
struct NoGame {
  const char* name;
  bool file_stood;
  bool on_terminal;  // else standard input is no terminal
};

class RunWithoutAGame : public RecordFile, public ::testing::WithParamInterface<NoGame> {};

TEST_P(RunWithoutAGame, ReplacesNoFileAndWritesAnEmptyReplayOnlyWhereNoneStood) {
  const fs::path file = files_.path() / "keep.replay";
  const std::string kept = "korvand-replay 1\n(a run kept from before)\n";
  if (GetParam().file_stood)
    std::ofstream(file, std::ios::binary) << kept;
  if (GetParam().on_terminal) {
    StartWith({"--record", file.string()});
    ASSERT_TRUE(Shows(ShowsTitle)) << pane().Capture().Text();
    pane().Keys({"C-c"});
    ASSERT_TRUE(game().Ended());
    EXPECT_EQ(game().status(), 130);
    EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  } else {
    const CommandResult run = RunShell(Quoted(KorvandBinary()) + " --mute --record " +
                                       Quoted(file.string()) + " </dev/null 2>/dev/null");
    EXPECT_EQ(run.status, 1);
  }
  if (GetParam().file_stood) {
    EXPECT_EQ(FileText(file), kept);
  } else {
    const CommandResult check = Check(file);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "no games to check\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RunWithoutAGame,
                         ::testing::Values(NoGame{"StandardInputNotATerminal", true, false},
                                           NoGame{"CtrlCOnTheTitle", true, true},
                                           NoGame{"NoFileStoodAndNoTerminal", false, false},
                                           NoGame{"NoFileStoodAndCtrlCOnTheTitle", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The link is resolved once and stays a link; the file beside its target
// is replaced, keeping the mode the player gave it.
TEST_F(RecordFile, ASymlinkStaysALinkAndAnExistingFileKeepsItsMode) {
  const fs::path target = files_.path() / "runs" / "kept.replay";
  const fs::path link = files_.path() / "link.replay";
  fs::create_directory(target.parent_path());
  std::ofstream(target) << "old\n";
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  fs::create_symlink(target, link);
  PlayOneGameAndLeave({"--record", link.string()});
  EXPECT_EQ(game().status(), 0);
  EXPECT_TRUE(game().StandardErrorLines().empty());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const CommandResult check = Check(link);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("game 1: score "), std::string::npos) << check.output;
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1)
      << "a temporary file was left beside the record";
}

// The directory goes while the game is played: the game cannot be
// recorded, which ends the program with status 1 and one line, the
// terminal given back.
TEST_F(RecordFile, AGameThatCannotBeRecordedIsAFailureToldOnce) {
  const fs::path directory = files_.path() / "runs";
  fs::create_directory(directory);
  StartWith({"--record", (directory / "run.replay").string()});
  ASSERT_TRUE(GoToPlayfield()) << pane().Capture().Text();
  fs::remove_all(directory);
  EndTheGame();
  Answer("n");
  ASSERT_TRUE(game().Ended()) << pane().Capture().Text();
  EXPECT_EQ(game().status(), 1);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  const std::vector<std::string> lines = game().StandardErrorLines();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("korvand: game 1 was not recorded in " +
                                   (directory / "run.replay").string()))
      << lines[0];
}

// Game 1 recorded, the disk filled, game 2 played: the file still holds
// game 1 as recorded, and the one line says game 2 was not kept. The disk
// is a small tmpfs in a mount namespace of the program's own.
TEST_F(RecordFile, AFullDiskDuringGameTwoKeepsGameOneAsRecorded) {
  if (geteuid() != 0)
    GTEST_SKIP() << "a tmpfs of its own needs root in a mount namespace";
  if (!Have("unshare") || !Have("nsenter"))
    GTEST_SKIP() << "unshare and nsenter (util-linux) are not installed";
  const fs::path disk = files_.path() / "disk";
  const fs::path kept = files_.path() / "after.replay";
  fs::create_directory(disk);
  // The file as the run left it is copied out before the namespace goes.
  StartWith({"--record", (disk / "run.replay").string()},
            {"unshare", "--mount", "--propagation", "private", "sh", "-c",
             "mount -t tmpfs -o size=1m tmpfs \"$0\" || exit 99; \"$@\"; status=$?; "
             "cp \"$0/run.replay\" " +
                 Quoted(kept.string()) + "; exit $status",
             disk.string()});
  ASSERT_TRUE(GoToPlayfield()) << pane().Capture().Text();
  EndTheGame();
  const std::string in_namespace = "nsenter -t " + std::to_string(game().pid()) + " -m ";
  ASSERT_TRUE(Eventually(
      [&] {
        return RunShell(in_namespace + "test -s " + Quoted((disk / "run.replay").string()))
                   .status == 0;
      },
      std::chrono::seconds(20)))
      << "game 1 never reached the record file";
  RunShell(in_namespace + "sh -c " +
           Quoted("cat /dev/zero > " + Quoted((disk / "fill").string()) + " 2>/dev/null; true"));
  // Another game: the instructions again, then the playfield.
  Answer("y");
  ASSERT_TRUE(Shows(ShowsInstructions)) << pane().Capture().Text();
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield)) << pane().Capture().Text();
  EndTheGame();
  Answer("n");
  ASSERT_TRUE(game().Ended(std::chrono::seconds(20))) << pane().Capture().Text();
  EXPECT_EQ(game().status(), 1);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  const std::vector<std::string> lines = game().StandardErrorLines();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(
      lines[0].starts_with("korvand: game 2 was not recorded in " + (disk / "run.replay").string()))
      << lines[0];
  EXPECT_NE(lines[0].find("it holds games 1 to 1."), std::string::npos) << lines[0];
  const CommandResult check = Check(kept);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_TRUE(check.output.starts_with("game 1: score ")) << check.output;
  EXPECT_NE(check.output.find(": as recorded\n"), std::string::npos) << check.output;
  EXPECT_EQ(check.output.find("game 2"), std::string::npos) << check.output;
}

}  // namespace
}  // namespace korvand::e2e
