// The square-wave renderer that the sound callback runs: samples per
// second, in the callback's own buffers of 16 ms (768 samples) at 48 kHz, through one
// second of a tone and one second of silence.
#include <benchmark/benchmark.h>

#include <array>
#include <span>

#include "hosts/sound/square_wave.h"
#include "hosts/sound/tone_schedule.h"

namespace korvand::bench {
namespace {

constexpr int kSampleRate = 48'000;
constexpr int kBufferSamples = 768;
constexpr int kBuffersPerSecond = kSampleRate / kBufferSamples;

void RenderOneSecond(benchmark::State& state, int frequency) {
  std::array<float, kBufferSamples> buffer{};
  for (auto _ : state) {
    hosts::ToneSchedule schedule;
    if (frequency > 0 &&
        !schedule.Append(platform::Tone{0, platform::kMicrosPerSecond, frequency})) {
      state.SkipWithError("the schedule refused the tone");
      break;
    }
    hosts::SquareWave wave(kSampleRate, 0);
    for (int i = 0; i < kBuffersPerSecond; ++i) {
      wave.Render(std::span<float>(buffer), schedule);
      benchmark::DoNotOptimize(buffer.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kSampleRate);
  // The CPU time one second of sound takes: its share of one core.
  state.counters["cpu_per_sound_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SquareWaveTone(benchmark::State& state) {
  RenderOneSecond(state, 440);
}
void BM_SquareWaveSilence(benchmark::State& state) {
  RenderOneSecond(state, 0);
}
BENCHMARK(BM_SquareWaveTone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SquareWaveSilence)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvand::bench
