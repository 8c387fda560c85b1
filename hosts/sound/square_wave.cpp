#include "hosts/sound/square_wave.h"

#include <algorithm>
#include <cmath>

namespace korvand::hosts {

namespace {

using platform::kMicrosPerSecond;
using platform::Micros;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The two-sample polynomial correction that band-limits a unit jump at
// phase 0: it spreads the step over the samples either side of it.
double PolyBlep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// +1 for the first half of each period, -1 for the second.
double BandLimitedSquare(double phase, double step) {
  double value = phase < 0.5 ? 1.0 : -1.0;
  value += PolyBlep(phase, step);
  double half = phase + 0.5;
  if (half >= 1.0) {
    half -= 1.0;
  }
  value -= PolyBlep(half, step);
  return value;
}

}  // namespace

SquareWave::SquareWave(int sample_rate, Micros first_sample_time)
    : sample_rate_(sample_rate),
      ramp_samples_(std::max<std::int64_t>(1, kRampMicros * sample_rate / kMicrosPerSecond)),
      anchor_time_(first_sample_time) {}

std::int64_t SquareWave::SampleAt(Micros time) const {
  const std::int64_t scaled = (time - anchor_time_) * sample_rate_;
  return anchor_sample_ + FloorDiv(scaled + kMicrosPerSecond / 2, kMicrosPerSecond);
}

Micros SquareWave::NextSampleTime() const {
  const std::int64_t scaled = (next_ - anchor_sample_) * kMicrosPerSecond;
  return anchor_time_ + FloorDiv(scaled + sample_rate_ / 2, sample_rate_);
}

void SquareWave::Stop(Micros at) {
  if (!tone_) {
    return;
  }
  const std::int64_t cut = std::max(next_, SampleAt(at));
  if (!tone_->started && tone_->begin >= cut) {
    tone_.reset();
    return;
  }
  tone_->end = std::min(tone_->end, cut + ramp_samples_);
}

void SquareWave::Align(Micros time) {
  const Micros ahead = NextSampleTime() - time;
  const bool quiet =
      !tone_ ||
      (!tone_->started && tone_->begin - next_ > kQuietMargin * sample_rate_ / kMicrosPerSecond);
  const bool off = quiet ? ahead > kAheadTolerance || ahead < -kBehindTolerance
                         : ahead > kFarOff || ahead < -kFarOff;
  if (!off) {
    return;
  }
  // Every host time now falls `shift` samples later than before.
  const std::int64_t shift =
      FloorDiv(ahead * sample_rate_ + kMicrosPerSecond / 2, kMicrosPerSecond);
  anchor_sample_ = next_;
  anchor_time_ = time;
  if (!tone_) {
    return;
  }
  if (tone_->started) {
    // A tone that sounds keeps sounding; moved too far back, it still ramps out.
    tone_->end = std::max(tone_->end + shift, std::min(tone_->end, next_ + ramp_samples_));
  } else {
    tone_->begin += shift;
    tone_->end += shift;
    if (tone_->end <= next_) {
      tone_.reset();  // its time went by while the device stood still
    }
  }
}

void SquareWave::TakeNext(ToneSchedule& schedule) {
  while (const platform::Tone* tone = schedule.Front()) {
    const std::int64_t begin = SampleAt(tone->start);
    const std::int64_t end = SampleAt(tone->start + tone->length);
    const int frequency = tone->frequency;
    schedule.Pop();
    if (end <= begin || end <= next_) {
      continue;  // empty, or already over
    }
    Sounding sounding{.begin = begin, .end = end};
    sounding.audible = 2 * static_cast<std::int64_t>(frequency) < sample_rate_;
    sounding.step = static_cast<double>(frequency) / sample_rate_;
    tone_ = sounding;
    return;
  }
}

void SquareWave::RenderTone(std::span<float> out) {
  Sounding& tone = *tone_;
  if (!tone.started) {
    // A tone that arrives late starts where the samples are, ramped all the same.
    tone.started = true;
    tone.ramp_from = next_;
  }
  if (!tone.audible) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const double ramp = static_cast<double>(ramp_samples_);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::int64_t sample = next_ + static_cast<std::int64_t>(i);
    const double rise = (static_cast<double>(sample - tone.ramp_from) + 0.5) / ramp;
    const double fall = (static_cast<double>(tone.end - sample) - 0.5) / ramp;
    const double envelope = std::min({1.0, rise, fall});
    out[i] = static_cast<float>(kLoudness * envelope * BandLimitedSquare(tone.phase, tone.step));
    tone.phase += tone.step;
    if (tone.phase >= 1.0) {
      tone.phase -= 1.0;
    }
  }
}

void SquareWave::Render(std::span<float> out, ToneSchedule& schedule) {
  if (const auto stop = schedule.TakeStop()) {
    Stop(*stop);
  }
  std::size_t done = 0;
  while (done < out.size()) {
    if (!tone_) {
      TakeNext(schedule);
    }
    const auto left = static_cast<std::int64_t>(out.size() - done);
    std::int64_t count = left;
    if (!tone_) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0.0f);
    } else if (next_ < tone_->begin) {
      count = std::min(left, tone_->begin - next_);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), count, 0.0f);
    } else {
      count = std::min(left, tone_->end - next_);
      RenderTone(out.subspan(done, static_cast<std::size_t>(count)));
    }
    done += static_cast<std::size_t>(count);
    next_ += count;
    if (tone_ && next_ >= tone_->end) {
      tone_.reset();
    }
  }
  // The next tone is held from now on, so Align knows that it is coming.
  if (!tone_) {
    TakeNext(schedule);
  }
}

}  // namespace korvand::hosts
