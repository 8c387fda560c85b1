/*
 * Checks pitch and length arithmetic first, then music strings and tones through the platform,
 * then the queue by itself. The scripted host lists each tone's start, length and frequency, and
 * its clock shows how long a call waited, so a background call leaves the time unchanged. Expected
 * start times are sums of the units queued before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/music_string.h"
#include "platform/sound_queue.h"
#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

constexpr Micros kUnit = kMicrosPerSoundUnit;

// Each octave down halves the top octave's frequency before rounding: octave 2, note 5 is 7040 /
// 16 = 440.
TEST(NotePitchTest, FollowsEqualTemperamentFromTheTopOctave) {
  const struct {
    int octave, note, hz;
  } cases[] = {
      {6, 0, 4186}, {6, 1, 4699}, {6, 2, 5274}, {6, 3, 5588},
      {6, 4, 6272}, {6, 5, 7040}, {6, 6, 7902}, {2, 5, 440},
      {0, 5, 110},  {0, 4, 98},   {3, 2, 659},  {4, 0, 1047},  // 1046.5: half up
      {0, 0, 65},                                              // 65.40625
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NotePitch(c.octave, c.note), c.hz) << "octave " << c.octave << " note " << c.note;
  }
}

// The expected pairs fit 800 / length cut to a whole number, then seven eighths and one eighth of
// that, each cut again: L3 gives 266, then 232 and 33, where 700 / 3 would give 233.
TEST(NoteLengthTest, SoundsSevenEighthsAndIsSilentOneEighth) {
  const struct {
    int length, sound, silence;
  } cases[] = {{64, 10, 1}, {8, 87, 12}, {4, 175, 25}, {1, 700, 100}, {3, 232, 33}};
  for (const auto& c : cases) {
    const MusicNote note = NoteOfLength(440, c.length);
    EXPECT_EQ(note.sound_units, c.sound) << "L" << c.length;
    EXPECT_EQ(note.silence_units, c.silence) << "L" << c.length;
  }
}

class SoundTest : public PlatformTest {
 protected:
  const std::vector<Tone>& tones() const { return host_.tones(); }
};

TEST_F(SoundTest, BackgroundMusicReturnsAtOnce) {
  platform_.MusicPlay("mb l64 o0;a");
  EXPECT_EQ(host_.Now(), 0);
  EXPECT_EQ(tones(), (std::vector<Tone>{{0, 10 * kUnit, 110}}));
}

TEST_F(SoundTest, ForegroundMusicReturnsWhenAllQueuedSoundHasPlayed) {
  platform_.MusicPlay("mf o0 l64;g");
  EXPECT_EQ(tones(), (std::vector<Tone>{{0, 10 * kUnit, 98}}));
  // The wait covers the note's trailing silence too: 10 + 1 units.
  EXPECT_EQ(host_.Now(), 11 * kUnit);
}

TEST_F(SoundTest, ForegroundMusicWaitsForEarlierBackgroundMusicToo) {
  platform_.MusicPlay("mb o3 l8;defefefgg");
  ASSERT_EQ(tones().size(), 9u);
  EXPECT_EQ(tones()[1], (Tone{99 * kUnit, 87 * kUnit, 659}));  // E, after D and its silence
  EXPECT_EQ(host_.Now(), 0);
  platform_.MusicPlay("MF L64 O0 A");
  // Nine L8 notes take 87 + 12 units each, so this note starts at 891 and the call returns at 902.
  EXPECT_EQ(tones().back(), (Tone{9 * 99 * kUnit, 10 * kUnit, 110}));
  EXPECT_EQ(host_.Now(), (9 * 99 + 11) * kUnit);
}

TEST_F(SoundTest, ModeOctaveAndLengthPersistFromStringToString) {
  platform_.MusicPlay("mb o2 l8");
  platform_.MusicPlay("a a16;");
  EXPECT_EQ(host_.Now(), 0);  // still background
  EXPECT_EQ(tones(), (std::vector<Tone>{{0, 87 * kUnit, 440}, {99 * kUnit, 43 * kUnit, 440}}));
}

TEST_F(SoundTest, TheBonusJingleQueuesItsNotesAndLengthChanges) {
  platform_.MusicPlay("mb o2 l8;bbb;l4;g");
  ASSERT_EQ(tones().size(), 4u);
  EXPECT_EQ(tones()[2], (Tone{2 * 99 * kUnit, 87 * kUnit, 494}));
  EXPECT_EQ(tones()[3], (Tone{3 * 99 * kUnit, 175 * kUnit, 392}));
}

TEST_F(SoundTest, ATonePlaysOnlyOnceTheMusicQueuedBeforeItHasPlayed) {
  platform_.MusicPlay("mb o2 l8;bbb");
  platform_.ToneSound(50, 8);
  EXPECT_EQ(host_.Now(), 0);
  // A tone length of 1 is 22 units, so 8 gives 176. The "mb" of the music string holds for tones
  // too, hence no wait.
  EXPECT_EQ(tones().back(), (Tone{3 * 99 * kUnit, 176 * kUnit, 50}));
}

TEST_F(SoundTest, AForegroundToneWaitsForQueuedSoundThenReturnsAtOnce) {
  platform_.ToneSound(50, 8);  // foreground at start, nothing queued: no wait
  EXPECT_EQ(host_.Now(), 0);
  platform_.ToneSound(38, 4);
  // The second call waits out the first tone's 176 units, but not its own 88.
  EXPECT_EQ(host_.Now(), 176 * kUnit);
  EXPECT_EQ(tones(), (std::vector<Tone>{{0, 176 * kUnit, 50}, {176 * kUnit, 88 * kUnit, 38}}));
}

TEST_F(SoundTest, SwitchingToForegroundWaitsForWhatIsStillQueued) {
  platform_.MusicPlay("mb l64 o0;a");
  host_.Wait(5 * kUnit);  // the game goes on while the note plays
  // A string without notes still waits for the 6 units left of the 11 queued.
  platform_.MusicPlay("mf");
  EXPECT_EQ(host_.Now(), 11 * kUnit);
  platform_.ToneSound(200, 1);
  EXPECT_EQ(host_.Now(), 11 * kUnit);
  EXPECT_EQ(tones().back(), (Tone{11 * kUnit, 22 * kUnit, 200}));
}

TEST_F(SoundTest, DurationZeroStopsAllSoundAndEmptiesTheQueue) {
  platform_.MusicPlay("mb o3 l8;defefefgg");
  host_.Wait(5 * kUnit);
  platform_.ToneSound(440, 0);
  EXPECT_EQ(host_.sound_stops(), std::vector<Micros>{5 * kUnit});
  platform_.MusicPlay("mf l64 c");  // nothing left to wait for
  // The note starts at the moment of the stop, not at unit 891, where the dropped notes would have
  // ended.
  EXPECT_EQ(tones().back().start, 5 * kUnit);
  EXPECT_EQ(host_.Now(), 16 * kUnit);
}

TEST_F(SoundTest, DurationsAreRoundedToWholeUnits) {
  platform_.MusicPlay("mb");
  platform_.ToneSound(100, 0.5f);       // 11 units
  platform_.ToneSound(100, 1.0f / 22);  // 1 unit
  platform_.ToneSound(100, 0.01f);      // 0.22 rounds to nothing
  platform_.ToneSound(100, 2);
  ASSERT_EQ(tones().size(), 3u);
  EXPECT_EQ(tones()[0].length, 11 * kUnit);
  EXPECT_EQ(tones()[1].length, 1 * kUnit);
  // Starts at 11 + 1 = 12: the length that rounded to nothing took no room, and did not stop the
  // sound as a length of exactly 0 does.
  EXPECT_EQ(tones()[2], (Tone{12 * kUnit, 44 * kUnit, 100}));
}

TEST(SoundQueueTest, EachSoundStartsWhereEverythingBeforeItEndsAndNeverBeforeNow) {
  hosts::ScriptedHost host;
  SoundQueue queue(host);
  queue.Sound(100, 4);
  queue.Silence(2);
  queue.Sound(200, 4);
  queue.Sound(300, 0);  // nothing to play
  EXPECT_EQ(host.tones(), (std::vector<Tone>{{0, 4 * kUnit, 100}, {6 * kUnit, 4 * kUnit, 200}}));
  EXPECT_EQ(queue.End(), 10 * kUnit);
  host.Wait(5 * kUnit);
  EXPECT_EQ(queue.End(), 10 * kUnit);
  // Wait takes a point in time, not a span: the clock now stands at 12, not 17. That is past the
  // queue's end at 10, so End gives the present time.
  host.Wait(12 * kUnit);
  EXPECT_EQ(queue.End(), 12 * kUnit);
  queue.Sound(400, 1);
  EXPECT_EQ(host.tones().back(), (Tone{12 * kUnit, kUnit, 400}));
}

}  // namespace
}  // namespace korvand::platform::testing
