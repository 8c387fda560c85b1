// The show of a recorded game: the player's keys never reach the game;
// Escape or q ends the show, Space holds its clock until pressed again.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hosts/replay/playback_host.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/program_end.h"

namespace korvand::hosts {
namespace {

using platform::Key;
using platform::Micros;
namespace keys = platform::keys;

constexpr Micros kMs = 1000;

TEST(PlaybackHost, TheGameGetsNoneOfThePlayersKeys) {
  ScriptedHost inner;
  PlaybackHost show(inner);
  inner.PressAt(10 * kMs, keys::kF10);
  inner.PressAt(20 * kMs, Key::Char('y'));
  show.Wait(100 * kMs);
  EXPECT_EQ(show.Now(), 100 * kMs);  // the keys did not end the wait
  EXPECT_FALSE(show.TakeKey());
  EXPECT_FALSE(inner.TakeKey());  // taken and dropped
}

TEST(PlaybackHost, EscapeOrQEndsTheShowWhereverItWaits) {
  for (const Key key : {keys::kEscape, Key::Char('q'), Key::Char('Q')}) {
    ScriptedHost inner;
    PlaybackHost show(inner);
    inner.PressAt(30 * kMs, key);
    try {
      show.Wait(100 * kMs);
      ADD_FAILURE() << "the show went on after key " << int{key.code};
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
  // Between waits too: an unpaced show has none.
  ScriptedHost inner;
  PlaybackHost show(inner);
  inner.Press(keys::kEscape);
  EXPECT_THROW(show.StepBoundary(), platform::ProgramEnd);
}

TEST(PlaybackHost, SpaceHoldsTheClockAndTheSoundUntilPressedAgain) {
  ScriptedHost inner;
  // Each pause and going on told as it happens, at the inner clock's time.
  std::vector<std::pair<bool, Micros>> told;
  PlaybackHost show(inner, [&](bool paused) { told.emplace_back(paused, inner.Now()); });
  inner.PressAt(40 * kMs, keys::kSpace);
  inner.PressAt(1040 * kMs, keys::kSpace);  // a second's pause
  show.Wait(100 * kMs);
  EXPECT_EQ(told, (std::vector<std::pair<bool, Micros>>{{true, 40 * kMs}, {false, 1040 * kMs}}));
  EXPECT_EQ(inner.Now(), 1100 * kMs);
  EXPECT_EQ(show.Now(), 100 * kMs);  // the paused second left out
  EXPECT_EQ(inner.sound_stops().size(), 1u);
  // What the game queues after lands on the inner clock past the pause.
  show.SoundPlay({.start = 150 * kMs, .length = 10 * kMs, .frequency = 440});
  ASSERT_EQ(inner.tones().size(), 1u);
  EXPECT_EQ(inner.tones()[0].start, 1150 * kMs);
}

}  // namespace
}  // namespace korvand::hosts
