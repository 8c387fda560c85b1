// A replay shown at its own pace on the scripted host: what played
// differently is told in the check's words, a game whose start cannot be
// set up stops the show, and a game as recorded is told nothing of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run/replay_show.h"
#include "hosts/scripted/scripted_host.h"
#include "tests/app/run/golden_replays.h"

namespace korvand::run {
namespace {

TEST(ReplayShow, TellsWhatPlayedDifferentlyInTheChecksWords) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> told;
    bool damaged;
  } cases[] = {
      {"two games as recorded", GoldenGame("golden_two_games"), {}, false},
      {"a frame's screen recorded otherwise",
       Changed("plain", [](platform::Replay& r) { r.games[0].frame_digests[16] ^= 1; }),
       {"game 1: recorded score 800 in 594 frames: differs: frame 17 differs"},
       false},
      {"a second game whose start cannot be set up",
       Changed("golden_two_games",
               [](platform::Replay& r) { r.games[1].carried.keyboard.bound = 1 << 5; }),
       {"the replay is damaged: game 2: its start cannot be set up"},
       true},
  };
  for (const auto& c : cases) {
    const platform::ReplayReading reading = platform::ReadReplay(c.text);
    ASSERT_TRUE(reading.replay) << c.what;
    hosts::ScriptedHost host;
    ShownReplay shown;
    ShowReplay(host, *reading.replay, shown);
    EXPECT_EQ(shown.told, c.told) << c.what;
    EXPECT_EQ(shown.damaged, c.damaged) << c.what;
  }
}

}  // namespace
}  // namespace korvand::run
