// One frame of play on the scripted host, unpaced, in a steady state: a
// ship crossing, a torpedo climbing and the sight moving. A gunner keeps
// it so; only frames that stayed steady throughout are counted, each
// timed from the end of its frame hook to the start of the next one.
// And the real host's own part of a frame, on a pseudo-terminal.
#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>

#include "bench/pseudo_terminal.h"
#include "bench/scripted_run.h"
#include "hosts/real/real_host.h"

namespace korvand::bench {
namespace {

using game::GameState;

// Steady from `before` (as the frame began) to `after` (as it ended).
bool SteadyFrame(const GameState& before, const GameState& after) {
  return before.torpedo_live == 1 && before.torpedo_row >= 3 && after.torpedo_live == 1 &&
         before.ship_row != 1 && after.ship_row != 1 && after.sight_col != before.sight_col &&
         after.score == before.score;
}

void BM_SteadyFrame(benchmark::State& state) {
  long steady_total = 0;
  for (auto _ : state) {
    ScriptedRun run;
    GameState before;
    Clock::time_point began;
    bool timing = false;
    double seconds = 0;
    long steady = 0;
    run.host.OnFrame([&](long) {
      const auto end = Clock::now();
      if (timing && SteadyFrame(before, run.game.state())) {
        seconds += SecondsBetween(began, end);
        ++steady;
      }
      before = run.game.state();
      BusyGunner(run);
      timing = true;
      began = Clock::now();
    });
    run.PlayOneGame();
    state.SetIterationTime(steady > 0 ? seconds / static_cast<double>(steady) : 0);
    steady_total += steady;
  }
  state.counters["steady_frames_per_game"] =
      static_cast<double>(steady_total) / static_cast<double>(state.iterations());
}

// An iteration is one game, its time the mean of that game's steady frames:
// the figure printed is the time of one frame.
BENCHMARK(BM_SteadyFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kNanosecond);

// The real host's part of a frame of play, muted, on a pseudo-terminal of
// 80 x 25: the picture presented with one cell changed (the clock's), a
// wait for the least time the kernel gives (one ppoll and its wake, with
// everything still in the caches), and the step boundaries of a frame's
// operations, each looking for a key. The CPU time of the process, so that
// the wait's timer slack is not counted; a wake after 100 ms idle costs
// more, which bench/measure-real.sh shows beside a bare loop's.
void BM_RealHostFrame(benchmark::State& state) {
  constexpr int kStepsPerFrame = 50;
  PseudoTerminal terminal(platform::Screen::kRows, platform::Screen::kMaxColumns, "tmux-256color");
  std::optional<hosts::RealHost> host;
  try {
    host.emplace(hosts::RealHostOptions{.mute = true});
  } catch (const std::runtime_error& failure) {
    state.SkipWithError(failure.what());
    return;
  }
  platform::Screen screen;
  host->Present(screen);
  terminal.Take();
  int tick = 0;
  for (auto _ : state) {
    screen.at(1, 70).ch = static_cast<std::uint8_t>('0' + tick++ % 10);
    host->Present(screen);
    host->Wait(host->Now() + 1);
    for (int step = 0; step < kStepsPerFrame; ++step) {
      host->StepBoundary();
      benchmark::DoNotOptimize(host->TakeKey());
    }
    state.PauseTiming();
    terminal.Take();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RealHostFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvand::bench
