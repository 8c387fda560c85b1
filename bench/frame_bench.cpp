// One frame of play on the scripted host, unpaced, in a steady state: a
// ship crossing, a torpedo climbing and the sight moving. A gunner keeps
// it so; only frames that stayed steady throughout are counted, each
// timed from the end of its frame hook to the start of the next one.
#include <benchmark/benchmark.h>

#include "bench/scripted_run.h"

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

}  // namespace
}  // namespace korvand::bench
