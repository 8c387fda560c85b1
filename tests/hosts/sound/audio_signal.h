// Measuring rendered sound in tests: where the sound is, and its pitch from
// zero crossings (which place a square wave's period far better than a
// spectrum's peak does).
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace korvand::hosts::testing {

struct Stretch {
  std::size_t first;  // first sample that sounds
  std::size_t last;   // last sample that sounds
  std::size_t length() const { return last - first + 1; }
};

// The stretches of sound: runs of non-zero samples, where a run of `gap` or
// fewer silent samples (a square wave's own crossings) does not end one.
inline std::vector<Stretch> SoundingStretches(std::span<const float> samples, std::size_t gap = 4) {
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0.0f) {
      continue;
    }
    if (!stretches.empty() && i - stretches.back().last <= gap + 1) {
      stretches.back().last = i;
    } else {
      stretches.push_back(Stretch{i, i});
    }
  }
  return stretches;
}

// The fundamental, in Hz, from the sign changes within [first, last]; 0
// when there are fewer than three.
inline double ZeroCrossingFrequency(std::span<const float> samples, std::size_t first,
                                    std::size_t last, int sample_rate) {
  std::vector<double> crossings;
  std::size_t previous = first;  // last sample with a sign
  while (previous <= last && samples[previous] == 0.0f) {
    ++previous;
  }
  for (std::size_t i = previous + 1; i <= last; ++i) {
    if (samples[i] == 0.0f) {
      continue;
    }
    if ((samples[i] > 0.0f) != (samples[previous] > 0.0f)) {
      // Where the straight line between the two samples meets zero.
      const double a = samples[previous];
      const double b = samples[i];
      crossings.push_back(static_cast<double>(previous) +
                          static_cast<double>(i - previous) * a / (a - b));
    }
    previous = i;
  }
  if (crossings.size() < 3) {
    return 0.0;
  }
  const double half_periods = static_cast<double>(crossings.size() - 1);
  const double seconds = (crossings.back() - crossings.front()) / sample_rate;
  return half_periods / (2.0 * seconds);
}

// The power at one frequency over `count` samples from `first`, through a
// Hann window so that the fundamental does not leak into its neighbours.
inline double PowerAt(std::span<const float> samples, std::size_t first, std::size_t count,
                      double frequency, int sample_rate) {
  const double pi = std::acos(-1.0);
  double real = 0.0;
  double imaginary = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double window =
        0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(count - 1));
    const double angle = 2.0 * pi * frequency * static_cast<double>(i) / sample_rate;
    real += window * samples[first + i] * std::cos(angle);
    imaginary -= window * samples[first + i] * std::sin(angle);
  }
  return real * real + imaginary * imaginary;
}

}  // namespace korvand::hosts::testing
