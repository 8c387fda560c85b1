// A recorded game shown by the real program in a terminal: at its own pace,
// deaf to the game's keys, ended by Escape or q, held by Space.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/link/replay_link.h"
#include "platform/replay_compact.h"
#include "tests/e2e/end_to_end.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

using namespace std::chrono_literals;

std::string GoldenGame(const std::string& name) {
  return std::string(KORVAND_SOURCE_DIR) + "/tests/games/" + name + ".replay";
}

class Replays : public EndToEnd {
 protected:
  void Show(const std::string& name) {
    Launch({.arguments = {"--replay", GoldenGame(name), "--mute"}});
  }
  int Clock() { return ClockValue(pane().Capture()); }
};

TEST_F(Replays, PlayAtTheirOwnPaceAndQEndsThem) {
  Show("plain");
  ASSERT_TRUE(Shows(ShowsPlayfield));
  const int first = Clock();
  // The player's own keys steer nothing: the sight stays where the record has it.
  pane().Keys({"F10", "Left", "Left"});
  ASSERT_TRUE(Eventually([&] { return Clock() <= first - 2; }, 10s)) << pane().Capture().Text();
  pane().Keys({"q"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(game().StandardErrorLines().empty());
}

TEST_F(Replays, EscapeEndsThem) {
  Show("three_bonuses");
  ASSERT_TRUE(Shows(ShowsPlayfield));
  pane().Keys({"Escape"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(Replays, CtrlCEndsThemAsItEndsPlay) {
  Show("plain");
  ASSERT_TRUE(Shows(ShowsPlayfield));
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 130);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(Replays, SpaceHoldsTheClockUntilPressedAgain) {
  Show("plain");
  ASSERT_TRUE(Shows(ShowsPlayfield));
  ASSERT_TRUE(Eventually([&] { return Clock() > 0 && Clock() < 59; }, 5s));
  pane().Keys({"Space"});
  std::this_thread::sleep_for(300ms);
  const int held = Clock();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Clock(), held) << "the clock moved while paused";
  pane().Keys({"Space"});
  EXPECT_TRUE(Eventually([&] { return Clock() < held; }, 5s)) << pane().Capture().Text();
  pane().Keys({"q"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
}

// A short game to its end: its game-over screen stays a while, then the
// program ends by itself, saying nothing.
TEST_F(Replays, AWholeGamePlaysToItsGameOverScreen) {
  Show("f1_in_explosion");
  ASSERT_TRUE(Shows(ShowsPlayfield));
  // The question as the game had asked it when the record ended: the
  // line input's own "? " never came.
  ASSERT_TRUE(Eventually(
      [&] {
        const Picture picture = pane().Capture();
        return picture.RowText(1).starts_with("Your score was  1000") &&
               picture.RowText(2).starts_with("  try again? (Y/N)");
      },
      30s))
      << pane().Capture().Text();
  ASSERT_TRUE(game().Ended(20s));
  EXPECT_EQ(game().status(), 0);
  EXPECT_TRUE(game().StandardErrorLines().empty());
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

// A game played in the terminal and ended by F1: its score is kept with its
// replay, which the program then checks frame for frame on its virtual
// clock, as recorded; with --no-scores nothing is written.
class KeptGames : public EndToEnd {
 protected:
  // Plays one game to its end by F1 and answers no; `arguments` the program's.
  void PlayOneGame(std::vector<std::string> arguments) {
    Launch({.arguments = std::move(arguments),
            .environment = {"XDG_STATE_HOME=" + state_.path().string()}});
    ASSERT_TRUE(GoToPlayfield());
    pane().Keys({"Right"});
    std::this_thread::sleep_for(800ms);
    pane().Keys({"F10", "Up"});
    std::this_thread::sleep_for(1500ms);
    pane().Keys({"F1"});
    ASSERT_TRUE(Shows(ShowsGameOver));
    pane().Type("n");
    pane().Keys({"Enter"});
    ASSERT_TRUE(game().Ended());
    EXPECT_EQ(game().status(), 0);
  }
  test_support::CommandResult Korvand(const std::string& arguments) {
    return test_support::RunShell("XDG_STATE_HOME=" + test_support::Quoted(state_.path().string()) +
                                  " " + test_support::Quoted(KorvandBinary()) + " " + arguments +
                                  " </dev/null 2>&1");
  }
  test_support::ScratchDir state_;
};

TEST_F(KeptGames, AGamePlayedInTheTerminalIsKeptAndChecksAsRecorded) {
  PlayOneGame({"--mute", "--record", (state_.path() / "run.replay").string()});
  EXPECT_TRUE(game().StandardErrorLines().empty());
  const test_support::CommandResult table = Korvand("--scores");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.output.find(" 1 "), std::string::npos) << table.output;
  for (const std::string& source : {std::string("1"), (state_.path() / "run.replay").string()}) {
    const test_support::CommandResult check = Korvand("--replay " + source + " --check");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(check.output.starts_with("game 1: score ")) << check.output;
    EXPECT_NE(check.output.find(": as recorded\n"), std::string::npos) << check.output;
  }
}

// The same game shared as a link: the program checks it as verified, says
// how a changed or cut link is wrong, and shows it in the terminal.
TEST_F(KeptGames, AGamePlayedInTheTerminalSharedAsALinkIsVerifiedAndShown) {
  const std::filesystem::path record = state_.path() / "run.replay";
  PlayOneGame({"--mute", "--no-scores", "--record", record.string()});
  std::ifstream in(record, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const platform::ReplayReading reading = platform::ReadReplay(text.str());
  ASSERT_TRUE(reading.replay) << reading.detail;
  const std::string address = link::MakeReplayLink(*reading.replay, "https://korvand.example/");
  std::printf("a one-game link played in the terminal: %zu bytes\n", address.size());

  const test_support::CommandResult check =
      Korvand("--replay " + test_support::Quoted(address) + " --check");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_TRUE(check.output.starts_with("game 1: score ")) << check.output;
  EXPECT_TRUE(check.output.ends_with(
      ": as recorded\nevery game starts as the program starts it\nverified\n"))
      << check.output;

  struct Bad {
    const char* what;
    std::string link;
    int status;
    const char* told;
  };
  const std::size_t payload = address.find('#') + std::string(link::kFragment).size();
  const std::string compact = platform::WriteCompactReplay(*reading.replay);
  const std::size_t score = compact.find("\nscore ") + 7;
  std::string changed = compact;
  changed[score] = changed[score] == '9' ? '8' : '9';
  const Bad bads[] = {
      {"cut short", address.substr(0, address.size() - 3), 2,
       "korvand: the link is cut short: its replay stops before its end\n"},
      {"a letter not of base64url", address.substr(0, payload) + "*" + address.substr(payload + 1),
       2, "korvand: the link is damaged: its replay has a character that is not of base64url\n"},
      {"the score changed", link::LinkOfText(changed, "https://korvand.example/"), 2,
       "korvand: the link is damaged: it does not match its checksum\n"},
  };
  for (const Bad& bad : bads) {
    const test_support::CommandResult result =
        Korvand("--replay " + test_support::Quoted(bad.link) + " --check");
    EXPECT_EQ(result.status, bad.status) << bad.what;
    EXPECT_EQ(result.output, bad.told) << bad.what;
    EXPECT_EQ(result.output.find("verified"), std::string::npos) << bad.what;
  }

  Launch({.arguments = {"--replay", address, "--mute"}});
  ASSERT_TRUE(Shows(ShowsPlayfield)) << pane().Capture().Text();
  pane().Keys({"q"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
  EXPECT_TRUE(game().StandardErrorLines().empty());
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

TEST_F(KeptGames, NoScoresWritesNothing) {
  PlayOneGame({"--mute", "--no-scores"});
  EXPECT_TRUE(std::filesystem::is_empty(state_.path()));
}

}  // namespace
}  // namespace korvand::e2e
