// Recorded games played again on a fresh host: every frame, the game-over
// screen and the tones as recorded, from the state the game before left.
#include <gtest/gtest.h>

#include "app/replay/replay_game.h"
#include "platform/replay_digest.h"
#include "tests/app/replay/recorded_run.h"

namespace korvand::testing {
namespace {

using platform::RecordedGame;
using replay::ReplayGame;
using replay::ReplayOutcome;

ReplayOutcome Check(const RecordedGame& game) {
  hosts::ScriptedHost host;
  return ReplayGame(host, game);
}

TEST(Replay, EveryGameOfARunPlaysAgainAsRecorded) {
  const std::vector<RecordedGame> games = GunnerGames("x", {"y\r\r", "n\r"});
  ASSERT_EQ(games.size(), 2u);
  for (const RecordedGame& game : games) {
    const ReplayOutcome outcome = Check(game);
    EXPECT_TRUE(outcome.matched) << outcome.difference;
    EXPECT_EQ(outcome.score, game.score);
    EXPECT_EQ(outcome.frames, static_cast<long>(game.frame_digests.size()));
  }
  EXPECT_GT(games[0].score, 0);
}

// A host whose waits wake now and then with nothing come, as a real one may.
class WakefulHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  void Wait(Micros deadline) override {
    if (deadline != platform::kForever && ++waits_seen_ % 2 == 1)
      return;
    ScriptedHost::Wait(deadline);
  }

 private:
  long waits_seen_ = 0;
};

// The script of a busy run: steering, firing, keys typed into the questions.
void BusyScript(ScriptedHost& host) {
  host.TypeAt(kSecond, "x");
  host.TypeAt(2 * kSecond, "ab\r");
  for (int i = 1; i < 200; ++i) {
    const Micros at = i * 397'000 + (i % 7) * 1'000;
    const Key keys[] = {platform::keys::kLeft, platform::keys::kF10, platform::keys::kRight,
                        platform::keys::kUp, platform::keys::kDown};
    host.PressAt(at, keys[i % 5]);
  }
  host.PressAt(70 * kSecond, platform::keys::kF1);
  host.OnGameOverShown([&host](float) {
    host.TypeAt(host.Now() + kSecond / 3, host.Now() < 200 * kSecond ? "y\r\r" : "n\r");
  });
}

template <typename HostType>
std::vector<RecordedGame> RecordBusyRun() {
  HostType host(TimeOfDay(12, 0, 3));
  const platform::PlatformOptions options;
  platform::Platform platform(host, options);
  game::Game game(platform);
  replay::GameRecorder recorder(platform, game, options);
  std::vector<RecordedGame> games;
  recorder.on_game_over = [&](const RecordedGame& g) { games.push_back(g); };
  BusyScript(host);
  try {
    platform::PlatformRun(host, [&] { game::RunProgram(game); });
  } catch (const hosts::ScriptEnded&) {
  }
  return games;
}

TEST(Replay, WhereAKeyWasTakenDoesNotHangOnHowOftenAWaitWoke) {
  const std::vector<RecordedGame> steady = RecordBusyRun<ScriptedHost>();
  const std::vector<RecordedGame> wakeful = RecordBusyRun<WakefulHost>();
  ASSERT_GE(steady.size(), 2u);
  EXPECT_EQ(wakeful, steady);
  for (const RecordedGame& game : wakeful)
    EXPECT_TRUE(Check(game).matched);
}

// What the check finds when the record and the game part: the first frame
// that shows it, or the end that does.
TEST(Replay, ADifferenceIsNamedByTheFirstFrameThatShowsIt) {
  const std::vector<RecordedGame> games = RecordBusyRun<ScriptedHost>();
  ASSERT_FALSE(games.empty());
  const RecordedGame& recorded = games[0];

  RecordedGame other_seconds = recorded;
  other_seconds.seconds = (recorded.seconds + 1) % 60;
  ReplayOutcome outcome = Check(other_seconds);
  EXPECT_FALSE(outcome.matched);
  EXPECT_TRUE(outcome.difference.starts_with("frame ")) << outcome.difference;

  // The last steering key of the game turned the other way: the sight
  // shows it in the frames after.
  RecordedGame turned = recorded;
  std::size_t at = turned.keys.size();
  while (at > 0 && !(turned.keys[at - 1].key == platform::keys::kLeft))
    --at;
  ASSERT_GT(at--, 0u);
  turned.keys[at].key = platform::keys::kRight;
  outcome = Check(turned);
  EXPECT_FALSE(outcome.matched);
  EXPECT_TRUE(outcome.difference.starts_with("frame ")) << outcome.difference;

  RecordedGame one_frame_more = recorded;
  one_frame_more.frame_digests.push_back(one_frame_more.frame_digests.back());
  outcome = Check(one_frame_more);
  EXPECT_EQ(outcome.difference,
            "the game ends after " + std::to_string(recorded.frame_digests.size()) +
                " frames, not " + std::to_string(one_frame_more.frame_digests.size()));

  RecordedGame other_tones = recorded;
  ++other_tones.tone_digest;
  EXPECT_EQ(Check(other_tones).difference, "the tones differ");

  RecordedGame key_never_taken = recorded;
  key_never_taken.keys.push_back({{1'000'000, platform::KeySite::kBoundary}, Key::Char('k')});
  EXPECT_EQ(Check(key_never_taken).difference, "1 recorded keys were never taken");

  RecordedGame unbindable = recorded;
  unbindable.carried.keyboard.bound = 1 << 5;  // F5 is not the game's
  EXPECT_FALSE(Check(unbindable).usable);
}

// The digest is of bytes laid out as the format describes, the same on
// every build: a blank screen and one changed cell, as numbers.
TEST(Replay, TheScreenDigestIsTheSameOnEveryBuild) {
  Screen screen;
  EXPECT_EQ(platform::ScreenDigest(screen), 0x608048afb926dcf3ull);
  screen.at(25, 80).fg = 15;
  EXPECT_NE(platform::ScreenDigest(screen), 0x608048afb926dcf3ull);
  screen.width = 40;  // what is not shown is not digested
  Screen narrow;
  narrow.width = 40;
  EXPECT_EQ(platform::ScreenDigest(screen), platform::ScreenDigest(narrow));
}

}  // namespace
}  // namespace korvand::testing
