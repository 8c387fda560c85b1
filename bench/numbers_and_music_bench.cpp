// The platform's text work: the number text printed every frame (the
// clock) and on every hit (the score), and the music-string parser.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "platform/music_string.h"
#include "platform/numbers.h"

namespace korvand::bench {
namespace {

// Whole numbers (the clock's seconds, a score) and numbers that take the
// general rule (fractions, and a whole number past seven digits).
void BM_NumberText(benchmark::State& state, std::vector<float> numbers) {
  for (auto _ : state) {
    for (float x : numbers)
      benchmark::DoNotOptimize(platform::NumberText(x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(numbers.size()));
}
BENCHMARK_CAPTURE(BM_NumberText, whole, std::vector<float>{59, 7, 12300});
BENCHMARK_CAPTURE(BM_NumberText, general, std::vector<float>{0.25f, -1.0f / 3, 12345678});

void BM_ParseMusic(benchmark::State& state, std::string_view music) {
  for (auto _ : state) {
    platform::MusicState music_state;
    benchmark::DoNotOptimize(platform::ParseMusic(music, music_state));
  }
}
BENCHMARK_CAPTURE(BM_ParseMusic, explosion_note, std::string_view("mf o0 l64;d"));
BENCHMARK_CAPTURE(BM_ParseMusic, end_jingle, std::string_view("mb o3 l8;defefefgg"));

}  // namespace
}  // namespace korvand::bench
