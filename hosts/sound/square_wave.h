// The tone schedule rendered as samples: band-limited square waves
// (PolyBLEP) of the tones' exact frequencies, placed by the schedule's host
// times, with a short ramp at each start and stop so that notes do not
// click. Pure and deterministic: the same schedule gives the same samples
// however the buffers are cut.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hosts/sound/tone_schedule.h"
#include "platform/time.h"
#include "platform/tone.h"

namespace korvand::hosts {

class SquareWave {
 public:
  static constexpr float kLoudness = 0.2f;                // peak, of full scale
  static constexpr platform::Micros kRampMicros = 1'000;  // each start and stop
  // How far the samples may run ahead of or behind the host clock before
  // Align moves them. Moving them is heard only while a tone sounds, so
  // between tones they follow the clock closely (the next tone is then
  // placed to within a few milliseconds) and while one sounds, or is about
  // to, only a device far off is pulled back.
  static constexpr platform::Micros kAheadTolerance = 3'000;
  static constexpr platform::Micros kBehindTolerance = 5'000;
  static constexpr platform::Micros kQuietMargin = 20'000;  // before a tone begins
  static constexpr platform::Micros kFarOff = 100'000;

  // The first sample rendered sounds at host time `first_sample_time`.
  SquareWave(int sample_rate, platform::Micros first_sample_time);

  // The next `out.size()` samples, taking tones from `schedule` as they come
  // due and honouring its stops.
  void Render(std::span<float> out, ToneSchedule& schedule);

  // Silence from host time `at` (or from the next sample, if later), ramped.
  void Stop(platform::Micros at);

  // Keeps the samples on the host clock: `time` is when the next sample
  // should sound. Beyond the tolerances the mapping moves to it; a tone
  // already sounding goes on without a break, later tones move with it.
  void Align(platform::Micros time);

  [[nodiscard]] platform::Micros NextSampleTime() const;

 private:
  struct Sounding {
    std::int64_t begin;          // first sample, from the schedule
    std::int64_t end;            // one past the last
    std::int64_t ramp_from = 0;  // where the opening ramp starts
    bool started = false;
    bool audible = true;  // false at or above half the sample rate
    double phase = 0;     // in periods, [0, 1)
    double step = 0;      // periods per sample
  };

  std::int64_t SampleAt(platform::Micros time) const;
  void TakeNext(ToneSchedule& schedule);
  void RenderTone(std::span<float> out);

  int sample_rate_;
  std::int64_t ramp_samples_;
  std::int64_t next_ = 0;  // index of the next sample
  // Sample `anchor_sample_` sounds at host time `anchor_time_`.
  std::int64_t anchor_sample_ = 0;
  platform::Micros anchor_time_;
  std::optional<Sounding> tone_;
};

}  // namespace korvand::hosts
