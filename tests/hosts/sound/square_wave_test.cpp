/*
 * Measures the samples that SquareWave renders from a ToneSchedule: where sound begins and ends,
 * its pitch and peak, the ramps at its edges and the power of folded harmonics. The tests of plain
 * tones go through RenderSchedule, which queues a whole list up front and renders from host time
 * 0. The stop and clock tests share a fixture with one schedule, one wave and a growing sample
 * vector, so that Clear and Align can fall between two renders. The order of calls matters there,
 * because neither can change samples that were already rendered.
 */
#include "hosts/sound/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/hosts/sound/audio_signal.h"

namespace korvand::hosts {
namespace {

using platform::Micros;
using platform::Tone;
using testing::SoundingStretches;
using testing::ZeroCrossingFrequency;

constexpr int kRate = 48'000;
constexpr Micros kMs = 1'000;
constexpr std::size_t kSamplesPerMs = kRate / 1'000;

// Multiplies before dividing, because the integer division drops the remainder: 2500 us gives 120
// samples, while dividing first would give 0.
std::size_t SampleOf(Micros time) {
  return static_cast<std::size_t>(time * kRate / 1'000'000);
}

// Renders `tones` from host time 0 for `total`, in buffers of `chunk`.
std::vector<float> RenderSchedule(const std::vector<Tone>& tones, Micros total,
                                  std::size_t chunk = 480) {
  ToneSchedule schedule;
  for (const Tone& tone : tones) {
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // vector can't do.
    EXPECT_TRUE(schedule.Append(tone));
  }
  SquareWave wave(kRate, 0);
  std::vector<float> samples(SampleOf(total));
  // The last buffer may be shorter than the rest: 150 ms is 7200 samples, so a chunk of 7 gives
  // 1028 full buffers and one of 4. A chunk of 0 would never advance `done`.
  for (std::size_t done = 0; done < samples.size(); done += chunk) {
    const std::size_t count = std::min(chunk, samples.size() - done);
    wave.Render(std::span<float>(samples).subspan(done, count), schedule);
  }
  return samples;
}

// The largest magnitude the ramp allows `k` samples into a start (or before
// an end): the envelope rises by one ramp step per sample.
float RampLimit(std::size_t k) {
  const double ramp = static_cast<double>(SquareWave::kRampMicros * kRate / 1'000'000);
  // The half step puts the limit in the middle of a sample's share of the ramp, and 1e-6 absorbs
  // float rounding. Nothing caps the limit at kLoudness, so callers keep `k` below the ramp's
  // length.
  return static_cast<float>(SquareWave::kLoudness * (static_cast<double>(k) + 0.5) / ramp) + 1e-6f;
}

// Takes the sound as samples [begin, end), with `end` one past the last. The neighbours just
// outside must be exactly 0, and are skipped where the sound touches the edge of the vector.
void ExpectRampsAt(const std::vector<float>& samples, std::size_t begin, std::size_t end) {
  const std::size_t ramp = SquareWave::kRampMicros * kSamplesPerMs / 1'000;
  if (begin > 0) {
    EXPECT_EQ(samples[begin - 1], 0.0f) << "sound before the start at " << begin;
  }
  // The second condition keeps both indices inside a sound shorter than the ramp; it also keeps
  // the unsigned `end - 1 - k` from wrapping.
  for (std::size_t k = 0; k < ramp && begin + k < end; ++k) {
    EXPECT_LE(std::abs(samples[begin + k]), RampLimit(k)) << k << " samples after the start";
    EXPECT_LE(std::abs(samples[end - 1 - k]), RampLimit(k)) << k << " samples before the end";
  }
  if (end < samples.size()) {
    EXPECT_EQ(samples[end], 0.0f) << "sound after the end at " << end;
  }
}

struct PitchCase {
  int frequency;
  Micros length;
};

class SquareWavePitch : public ::testing::TestWithParam<PitchCase> {};

// Leaves 100 ms of silence on both sides, so that the start and the end are both edges inside the
// vector. Lengths and positions may be off by 48 samples, which is 1 ms.
TEST_P(SquareWavePitch, SoundsItsFrequencyForItsLengthFromItsStart) {
  const PitchCase c = GetParam();
  const Micros start = 100 * kMs;
  const auto samples =
      RenderSchedule({Tone{start, c.length, c.frequency}}, start + c.length + 100 * kMs);

  const auto stretches = SoundingStretches(samples);
  ASSERT_EQ(stretches.size(), 1u);
  const auto& sound = stretches.front();
  EXPECT_NEAR(static_cast<double>(sound.first), static_cast<double>(SampleOf(start)),
              kSamplesPerMs);
  EXPECT_NEAR(static_cast<double>(sound.length()), static_cast<double>(SampleOf(c.length)),
              kSamplesPerMs);
  // Away from the ramps.
  const double measured = ZeroCrossingFrequency(samples, sound.first + 2 * kSamplesPerMs,
                                                sound.last - 2 * kSamplesPerMs, kRate);
  // The tolerance is relative: 0.5 % allows 0.19 Hz at 38 Hz and 2.2 Hz at 440 Hz.
  EXPECT_NEAR(measured, c.frequency, 0.005 * c.frequency);
  // Uses the scheduled times rather than the measured stretch, so a start one sample early fails
  // here even though the checks above would let it pass.
  ExpectRampsAt(samples, SampleOf(start), SampleOf(start + c.length));
  const float peak = *std::max_element(samples.begin(), samples.end());
  EXPECT_NEAR(peak, SquareWave::kLoudness, 0.05 * SquareWave::kLoudness);
}

// The explosion's 38 Hz, the shot's 50 Hz, a middle A, and the top octave's C and B.
INSTANTIATE_TEST_SUITE_P(GameTones, SquareWavePitch,
                         ::testing::Values(PitchCase{38, 220 * kMs}, PitchCase{50, 440 * kMs},
                                           PitchCase{440, 250 * kMs}, PitchCase{4186, 100 * kMs},
                                           PitchCase{7902, 100 * kMs}));

TEST(SquareWave, LeavesTheSilentEighthBetweenEighthNotes) {
  // Eighth notes: 87 units sounding, 12 silent, 2500 us a unit.
  const Micros unit = platform::kMicrosPerSoundUnit;
  // The two 392s at the end differ in nothing but their start: without the silence between them
  // they would merge into one stretch and the count would be wrong.
  const std::vector<int> notes = {294, 330, 294, 330, 349, 392, 392};
  std::vector<Tone> tones;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // With 2500 us a unit, a note sounds for 10440 samples and the next one starts 11880 samples
    // after it did, which leaves 1440 silent.
    tones.push_back(Tone{static_cast<Micros>(i) * 99 * unit + 10 * kMs, 87 * unit, notes[i]});
  }
  const auto samples =
      RenderSchedule(tones, static_cast<Micros>(notes.size()) * 99 * unit + 50 * kMs);

  const auto stretches = SoundingStretches(samples);
  ASSERT_EQ(stretches.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(static_cast<double>(stretches[i].length()),
                static_cast<double>(SampleOf(87 * unit)), kSamplesPerMs);
    const double measured =
        ZeroCrossingFrequency(samples, stretches[i].first, stretches[i].last, kRate);
    EXPECT_NEAR(measured, notes[i], 0.005 * notes[i]);
    if (i > 0) {
      // `last` is the index of the last sounding sample, so the 1 taken off leaves just the
      // samples strictly between the two notes.
      const double silent = static_cast<double>(stretches[i].first - stretches[i - 1].last - 1);
      EXPECT_NEAR(silent, static_cast<double>(SampleOf(12 * unit)), kSamplesPerMs);
    }
    ExpectRampsAt(samples, SampleOf(tones[i].start), SampleOf(tones[i].start + tones[i].length));
  }
}

TEST(SquareWave, HighNotesDoNotAlias) {
  // A plain square wave folds its upper harmonics back below half the rate
  // at a fifth or a ninth of the fundamental's level (-14 and -19 dB): those
  // are the tones that must stay clean.
  struct Fold {
    int frequency;
    int harmonic;
  };
  for (const Fold fold : {Fold{7902, 5}, Fold{4186, 9}}) {
    SCOPED_TRACE(fold.frequency);
    const auto samples = RenderSchedule({Tone{0, 300 * kMs, fold.frequency}}, 300 * kMs);
    const double harmonic = fold.harmonic * static_cast<double>(fold.frequency);
    // Sampling mirrors a frequency around the nearest multiple of the rate: 5 * 7902 = 39510 Hz
    // lies 8490 Hz below 48000 and is heard at 8490 Hz; 9 * 4186 = 37674 Hz lands on 10326 Hz.
    const double folded = std::abs(harmonic - kRate * std::round(harmonic / kRate));
    // Measures from 50 ms to 250 ms of a 300 ms tone, which keeps the ramps at both ends out of
    // the spectrum.
    const std::size_t from = SampleOf(50 * kMs);
    const std::size_t count = SampleOf(200 * kMs);
    const double fundamental = testing::PowerAt(samples, from, count, fold.frequency, kRate);
    const double alias = testing::PowerAt(samples, from, count, folded, kRate);
    // These are powers, hence 10 and not 20 before the logarithm; -30 dB is a thousandth of the
    // fundamental's power.
    EXPECT_LT(10.0 * std::log10(alias / fundamental), -30.0) << "folded to " << folded << " Hz";
  }
}

// The tones at 24000 and 32767 Hz fill 10 ms to 110 ms with silence. If they were skipped without
// taking up their time, or sounded, the stretch expected at 110 ms would move or a further one
// would appear.
TEST(SquareWave, ToneAtOrAboveHalfTheRateIsSilenceForItsLength) {
  const auto samples =
      RenderSchedule({Tone{10 * kMs, 50 * kMs, kRate / 2}, Tone{60 * kMs, 50 * kMs, 32767},
                      Tone{110 * kMs, 50 * kMs, kRate / 2 - 1}, Tone{170 * kMs, 50 * kMs, 1000}},
                     250 * kMs);
  const auto stretches = SoundingStretches(samples);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_NEAR(static_cast<double>(stretches[0].length()), static_cast<double>(SampleOf(50 * kMs)),
              kSamplesPerMs);
  // Just below half the rate still sounds, and the next tone keeps its place.
  EXPECT_NEAR(static_cast<double>(stretches[0].first), static_cast<double>(SampleOf(110 * kMs)), 2);
  EXPECT_NEAR(static_cast<double>(stretches[1].first), static_cast<double>(SampleOf(170 * kMs)), 2);
}

// Compares the floats exactly, so whatever the wave keeps between buffers, such as phase and
// envelope, must carry over without rounding differently at a cut. The first two tones meet at 43
// ms with no gap, and most of these sizes put cuts inside tones and ramps.
TEST(SquareWave, SameSamplesHoweverTheBuffersAreCut) {
  const std::vector<Tone> tones = {Tone{3 * kMs, 40 * kMs, 440}, Tone{43 * kMs, 25 * kMs, 7902},
                                   Tone{90 * kMs, 33 * kMs, 38}};
  const auto whole = RenderSchedule(tones, 150 * kMs, 1'000'000);
  for (std::size_t chunk : {1u, 7u, 480u, 512u, 768u}) {
    EXPECT_EQ(RenderSchedule(tones, 150 * kMs, chunk), whole) << "buffers of " << chunk;
  }
}

// Stops: a stop on the schedule (a zero-length tone, the end of the program).
class SquareWaveStop : public ::testing::Test {
 protected:
  // Continues where the last call stopped. An index into samples_ therefore counts rendered
  // samples; it equals host time until Align moves the wave, and the later tests allow for the
  // difference.
  void RenderFor(Micros length) {
    std::vector<float> part(SampleOf(length));
    wave_.Render(part, schedule_);
    samples_.insert(samples_.end(), part.begin(), part.end());
  }

  // The assertion returns from this helper alone, so a test whose append fails still runs on and
  // reports the failure.
  void Queue(const Tone& tone) { ASSERT_TRUE(schedule_.Append(tone)); }

  ToneSchedule schedule_;
  SquareWave wave_{kRate, 0};
  std::vector<float> samples_;
};

TEST_F(SquareWaveStop, StopsAtItsTimeWithARampAndVoidsWhatWasQueued) {
  Queue(Tone{0, 500 * kMs, 440});
  Queue(Tone{500 * kMs, 500 * kMs, 660});
  RenderFor(100 * kMs);
  schedule_.Clear(130 * kMs);  // seen before the samples reach it
  // Renders up to 1000 ms in total, across the whole span of the second tone, so it would be heard
  // if Clear had not voided it.
  RenderFor(900 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 1u);
  const std::size_t cut = SampleOf(130 * kMs);
  EXPECT_NEAR(static_cast<double>(stretches[0].last), static_cast<double>(cut), kSamplesPerMs);
  ExpectRampsAt(samples_, 0, stretches[0].last + 1);
}

// The stop time, sample 3840, lies behind the 4800 samples already rendered. The sound has to end
// near sample 4800, with a full ramp down from there rather than a jump to 0.
TEST_F(SquareWaveStop, StopSeenLateSilencesFromTheNextSample) {
  Queue(Tone{0, 500 * kMs, 440});
  RenderFor(100 * kMs);
  schedule_.Clear(80 * kMs);  // already played up to 100 ms
  RenderFor(100 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].last), static_cast<double>(SampleOf(100 * kMs)),
              kSamplesPerMs);
  ExpectRampsAt(samples_, 0, stretches[0].last + 1);
}

// The stop voids what was appended before it and nothing after: the first tone ends near 50 ms,
// and the second keeps its own 100 ms to 150 ms.
TEST_F(SquareWaveStop, ToneQueuedAfterTheStopStillPlays) {
  Queue(Tone{0, 500 * kMs, 440});
  RenderFor(50 * kMs);
  schedule_.Clear(50 * kMs);
  Queue(Tone{100 * kMs, 50 * kMs, 50});
  RenderFor(200 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_NEAR(static_cast<double>(stretches[1].first), static_cast<double>(SampleOf(100 * kMs)),
              kSamplesPerMs);
  EXPECT_NEAR(static_cast<double>(stretches[1].length()), static_cast<double>(SampleOf(50 * kMs)),
              kSamplesPerMs);
}

TEST_F(SquareWaveStop, StopBeforeAQueuedToneBeginsLeavesOnlySilence) {
  Queue(Tone{100 * kMs, 100 * kMs, 440});
  RenderFor(20 * kMs);
  schedule_.Clear(20 * kMs);
  RenderFor(300 * kMs);
  EXPECT_TRUE(SoundingStretches(samples_).empty());
}

// Following the host clock.
class SquareWaveAlign : public SquareWaveStop {};

// Every third callback comes 2 ms early and the others 4 ms late. The result must equal the render
// without Align to the last bit, so drift of this size may not shift even one sample.
TEST_F(SquareWaveAlign, SmallDriftMovesNothing) {
  const std::vector<Tone> tones = {Tone{30 * kMs, 100 * kMs, 440}, Tone{200 * kMs, 100 * kMs, 50}};
  for (const Tone& tone : tones) {
    Queue(tone);
  }
  for (Micros t = 0; t < 400 * kMs; t += 10 * kMs) {
    // Callbacks up to 2 ms early or 4 ms late.
    wave_.Align(t + ((t / kMs) % 3 == 0 ? -2 * kMs : 4 * kMs));
    RenderFor(10 * kMs);
  }
  EXPECT_EQ(samples_, RenderSchedule(tones, 400 * kMs));
}

// Following the clock during the first tone would cut its 200 ms to about 182 ms, far outside the
// 1 ms allowed. The lengths are checked and the positions are not, since those may shift between
// tones.
TEST_F(SquareWaveAlign, WhileAToneSoundsOnlyAFarDriftMovesTheSamples) {
  // A device that falls behind while a tone sounds would cut it short, and
  // the notes of a jingle follow each other closely: the tone plays out.
  const std::vector<Tone> tones = {Tone{0, 200 * kMs, 440}, Tone{210 * kMs, 100 * kMs, 50}};
  for (const Tone& tone : tones) {
    Queue(tone);
  }
  for (Micros t = 0; t < 400 * kMs; t += 10 * kMs) {
    wave_.Align(t + t / 10);  // 10 % slow
    RenderFor(10 * kMs);
  }
  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_NEAR(static_cast<double>(stretches[0].length()), static_cast<double>(SampleOf(200 * kMs)),
              kSamplesPerMs);
  EXPECT_NEAR(static_cast<double>(stretches[1].length()), static_cast<double>(SampleOf(100 * kMs)),
              kSamplesPerMs);
}

TEST_F(SquareWaveAlign, BetweenTonesTheSamplesFollowTheClockClosely) {
  std::vector<Micros> starts;
  for (Micros start = 150 * kMs; start < 900 * kMs; start += 110 * kMs) {
    starts.push_back(start);
    Queue(Tone{start, 50 * kMs, 440});
  }
  for (Micros t = 0; t < 1'000 * kMs; t += 10 * kMs) {
    wave_.Align(t + t / 10);  // 10 % slow
    RenderFor(10 * kMs);
  }
  // Each tone where the clock says, give or take a few milliseconds: the
  // tolerance and what one buffer may add to it.
  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // Host time runs 1.1 times as fast as the samples, so an index is scaled before it is
    // compared: the tone due at 810 ms, sample 38880 by the clock, belongs near index 35345.
    EXPECT_NEAR(static_cast<double>(stretches[i].first) * 1.1,
                static_cast<double>(SampleOf(starts[i])), static_cast<double>(SampleOf(7 * kMs)))
        << "tone " << i;
  }
}

TEST_F(SquareWaveAlign, SamplesFallenBehindCatchUpWithLaterTones) {
  Queue(Tone{200 * kMs, 100 * kMs, 440});
  RenderFor(100 * kMs);
  // The device played the 100 ms in 150 ms of host time.
  wave_.Align(150 * kMs);
  // With silence at this point the wave takes over the host's time exactly. The tone due at 200 ms
  // is then 50 ms away, so it begins at index 100 + 50 = 150 ms.
  EXPECT_EQ(wave_.NextSampleTime(), 150 * kMs);
  RenderFor(300 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].first), static_cast<double>(SampleOf(150 * kMs)),
              kSamplesPerMs);
  EXPECT_NEAR(static_cast<double>(stretches[0].length()), static_cast<double>(SampleOf(100 * kMs)),
              kSamplesPerMs);
}

// After the move the first tone, 200 ms to 250 ms, is entirely in the past and must not sound
// late. The second is 200 ms ahead of the new position, which puts it at index 300 ms.
TEST_F(SquareWaveAlign, QueuedToneLeftBehindByTheMoveIsDropped) {
  Queue(Tone{200 * kMs, 50 * kMs, 440});
  Queue(Tone{600 * kMs, 50 * kMs, 440});
  RenderFor(100 * kMs);
  // The device stalled: the samples are due at 400 ms, past the first tone.
  wave_.Align(400 * kMs);
  RenderFor(300 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].first), static_cast<double>(SampleOf(300 * kMs)),
              kSamplesPerMs);
}

// The move back to -50 ms leaves 350 ms until the tone's end at 300 ms, so with the 100 ms already
// rendered it sounds for 450 ms. The pitch is measured from 50 ms to 250 ms, across the move at
// 100 ms.
TEST_F(SquareWaveAlign, ToneSoundingWhenTheSamplesRunAheadGoesOnUnbroken) {
  Queue(Tone{0, 300 * kMs, 440});
  RenderFor(100 * kMs);
  wave_.Align(-50 * kMs);  // the device ran 150 ms fast
  RenderFor(400 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].length()), static_cast<double>(SampleOf(450 * kMs)),
              kSamplesPerMs);
  // The phase runs on: the pitch holds across the move.
  const double measured =
      ZeroCrossingFrequency(samples_, SampleOf(50 * kMs), SampleOf(250 * kMs), kRate);
  EXPECT_NEAR(measured, 440.0, 0.005 * 440.0);
}

// A late tone loses the part that has passed and keeps its end: 60 ms to 200 ms becomes 100 ms to
// 200 ms. It still has to rise from 0 at sample 4800.
TEST_F(SquareWaveAlign, ToneQueuedAfterItsStartSoundsFromTheNextSampleToItsEnd) {
  RenderFor(100 * kMs);
  Queue(Tone{60 * kMs, 140 * kMs, 440});
  RenderFor(200 * kMs);

  const auto stretches = SoundingStretches(samples_);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].first), static_cast<double>(SampleOf(100 * kMs)), 2);
  EXPECT_NEAR(static_cast<double>(stretches[0].last), static_cast<double>(SampleOf(200 * kMs)),
              kSamplesPerMs);
  ExpectRampsAt(samples_, SampleOf(100 * kMs), SampleOf(200 * kMs));
}

}  // namespace
}  // namespace korvand::hosts
