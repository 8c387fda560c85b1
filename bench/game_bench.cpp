// Whole games on the scripted host, from their set-up to the game-over
// question, unpaced: the time per game and per frame.
#include <benchmark/benchmark.h>

#include "bench/scripted_run.h"

namespace korvand::bench {
namespace {

// `fire_every`: F10 as every such frame begins; 0 for no key at all.
void WholeGame(benchmark::State& state, long fire_every) {
  long frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    ScriptedRun run;
    if (fire_every > 0) {
      run.host.OnFrame([&run, fire_every](long frame) {
        if (frame % fire_every == 0)
          run.host.Press(platform::keys::kF10);
      });
    }
    const auto start = Clock::now();
    run.PlayOneGame();
    const auto end = Clock::now();
    state.SetIterationTime(SecondsBetween(start, end));
    seconds += SecondsBetween(start, end);
    frames = run.platform.frames_begun();
  }
  state.counters["frames"] = static_cast<double>(frames);
  // Rate counters would divide by the whole loop's CPU time, setup
  // included; this is the timed stretch alone.
  state.counters["us_per_frame"] =
      seconds * 1e6 / (static_cast<double>(frames) * static_cast<double>(state.iterations()));
}

void BM_WholeGameNoKeys(benchmark::State& state) {
  WholeGame(state, 0);
}
void BM_WholeGameF10Every12Frames(benchmark::State& state) {
  WholeGame(state, 12);
}

BENCHMARK(BM_WholeGameNoKeys)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGameF10Every12Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvand::bench
