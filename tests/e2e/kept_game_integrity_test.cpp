// A hand-edited hall of fame: --scores plays each entry's replay again and
// marks an entry whose replay does not give its score and frames, and
// --replay N --check fails for such an entry, saying what differs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_under_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::CommandResult;
using test_support::KorvandBinary;
using test_support::Quoted;
using test_support::RunShell;
using test_support::ScratchDir;

// The golden game ended by F1: score 1000, and its frames counted here.
std::string Golden() {
  std::ifstream in(std::string(KORVAND_SOURCE_DIR) + "/tests/games/f1_in_explosion.replay");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

long FramesOf(const std::string& replay) {
  std::istringstream lines(replay);
  long frames = 0;
  for (std::string line; std::getline(lines, line);)
    frames += line.starts_with("frame ") ? 1 : 0;
  return frames;
}

// A JSON string of `text`: the replay holds only letters, digits, blanks
// and line feeds.
std::string JsonText(const std::string& text) {
  std::string json = "\"";
  for (const char c : text)
    json += c == '\n' ? std::string("\\n") : std::string(1, c);
  return json + "\"";
}

struct Entry {
  const char* name;
  long score_change;  // added to the replay's own score
  long frames_change;
  bool matches;
};

class KeptEntry : public ::testing::TestWithParam<Entry> {
 protected:
  void SetUp() override {
    if (KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
    const fs::path directory = state_.path() / "korvand";
    fs::create_directories(directory);
    chmod(directory.c_str(), 0700);
    const std::string replay = Golden();
    const long score = 1000 + GetParam().score_change;
    const long frames = FramesOf(Golden()) + GetParam().frames_change;
    std::ofstream(directory / "scores.json")
        << R"({"format": "korvand scores", "version": 1, "games": [{"score": )" << score
        << R"(, "ended_at": "2026-12-24 15:30:00", "frames": )" << frames
        << R"(, "options": "", "replay": )" << JsonText(replay) << "}]}\n";
  }
  CommandResult Korvand(const std::string& arguments) {
    return RunShell("XDG_STATE_HOME=" + Quoted(state_.path().string()) + " " +
                    Quoted(KorvandBinary()) + " " + arguments + " </dev/null 2>&1");
  }
  ScratchDir state_;
};

TEST_P(KeptEntry, IsMarkedAndFailsItsCheckUnlessItsReplayGivesIt) {
  const CommandResult table = Korvand("--scores");
  EXPECT_EQ(table.status, 0) << table.output;
  EXPECT_NE(table.output.find("\n   1  "), std::string::npos) << table.output;
  EXPECT_EQ(table.output.find("(does not match its replay)") == std::string::npos,
            GetParam().matches)
      << table.output;

  const CommandResult check = Korvand("--replay 1 --check");
  EXPECT_EQ(check.status, GetParam().matches ? 0 : 1) << check.output;
  EXPECT_EQ(check.output.find("korvand: rank 1 is kept with score ") == std::string::npos,
            GetParam().matches)
      << check.output;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, KeptEntry,
    ::testing::Values(Entry{"AsPlayed", 0, 0, true},
                      Entry{"ScoreRaisedToTheLargestInteger", 2147483647 - 1000, 0, false},
                      Entry{"FramesChanged", 0, 5, false}, Entry{"ScoreLowered", -1000, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e
