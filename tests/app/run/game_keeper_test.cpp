// The recorded run and its keeper: each game that reached its game-over
// question is handed to the sink at the host's next wait, with the question
// already presented, as the one-game replay that checks as recorded, its
// score, frames and the options' text; a game that ends the run is kept too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run/recorded_run.h"
#include "app/run/replay_check.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/program_end.h"

namespace korvand::run {
namespace {

constexpr platform::Micros kSecond = platform::kMicrosPerSecond;

std::string RowText(const platform::Screen& screen, int row, int col, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(screen.at(row, col + i).ch);
  return text;
}

// What the sink was handed, and what the host had done by then.
struct Kept {
  long score, frames;
  std::string options, replay;
  long questions_shown;        // game-over questions the game had told of
  std::string last_presented;  // the question's row of the last screen presented
};

class Sink final : public GameSink {
 public:
  explicit Sink(hosts::ScriptedHost& host) : host_(host) {}
  void Keep(const EndedGame& ended) override {
    kept.push_back({ended.score, ended.frames, ended.options, ended.replay,
                    host_.game_overs_shown(), RowText(host_.shown().back().screen, 2, 3, 16)});
  }
  std::vector<Kept> kept;

 private:
  hosts::ScriptedHost& host_;
};

TEST(GameKeeper, EachEndedGameReachesTheSinkAtTheNextWaitAsItsReplay) {
  const struct {
    platform::PlatformOptions options;
    const char* options_text;
  } cases[] = {
      {{}, ""},
      {{.frames_per_second = 20, .alt_keys = true}, "--alt-keys --fps 20"},
  };
  for (const auto& c : cases) {
    hosts::ScriptedHost host;
    host.RecordScreens(true);
    host.TypeAt(kSecond, "x");
    host.TypeAt(2 * kSecond, "\r");
    std::vector<std::string> answers = {"y\r\r", "n\r"};
    host.OnGameOverShown([&](float) {
      host.TypeAt(host.Now() + kSecond, answers.front());
      answers.erase(answers.begin());
    });
    Sink sink(host);
    EXPECT_EQ(RunRecorded(host, c.options, sink), 0) << c.options_text;
    ASSERT_EQ(sink.kept.size(), 2u) << c.options_text;
    for (std::size_t i = 0; i < sink.kept.size(); ++i) {
      const Kept& kept = sink.kept[i];
      EXPECT_EQ(kept.questions_shown, static_cast<long>(i + 1)) << c.options_text;
      EXPECT_EQ(kept.last_presented, "try again? (Y/N)") << c.options_text << ", game " << i + 1;
      EXPECT_EQ(kept.options, c.options_text);
      const ReplayCheck check = CheckReplayText(kept.replay, "kept");
      ASSERT_EQ(check.games.size(), 1u) << check.problem;
      EXPECT_TRUE(check.AsRecorded()) << check.games[0].difference;
      EXPECT_EQ(check.games[0].score, kept.score);
      EXPECT_EQ(check.games[0].frames, kept.frames);
      EXPECT_GT(kept.frames, 0);
    }
  }
}

// The last game's question answered with keys typed ahead: no wait comes
// between the question and the end, so the game is kept as the run ends.
TEST(GameKeeper, AGameWhoseAnswerWasTypedAheadIsKeptAsTheRunEnds) {
  hosts::ScriptedHost host;
  host.RecordScreens(true);
  host.TypeAt(kSecond, "x");
  host.TypeAt(2 * kSecond, "\r");
  host.OnGameOverShown([&](float) {
    host.Press(platform::Key::Char('n'));
    host.Press(platform::keys::kEnter);
  });
  Sink sink(host);
  EXPECT_EQ(RunRecorded(host, {}, sink), 0);
  ASSERT_EQ(sink.kept.size(), 1u);
  EXPECT_TRUE(CheckReplayText(sink.kept[0].replay, "kept").AsRecorded());
}

}  // namespace
}  // namespace korvand::run
