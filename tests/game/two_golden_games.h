// The golden run's script: two whole games on the scripted host. The first
// is a busy gunner that steers, hits and earns bonuses until the clock runs
// out; the answer plays again; the second ends with F1 and the answer ends
// the program. The game's golden test compares what it shows and sounds,
// the replay's keeps its recording.
#pragma once

#include <functional>

#include "tests/game/harness.h"

namespace korvand::testing {

struct TwoGoldenGames {
  TwoGoldenGames() {
    // Each key a second after its screen is up, so that every screen is shown.
    run.host.TypeAt(kSecond, "x");
    run.host.TypeAt(2 * kSecond, "\r");
    FireWhenSure(run);
    // Steering on top of the gunner: it fires from wherever the sight is.
    const std::function<void(long)> gunner = run.on_frame;
    run.on_frame = [this, gunner](long frame) {
      if (game == 1) {
        if (frame == 40 || frame == 300)
          run.host.Press(platform::keys::kLeft);
        if (frame == 52 || frame == 310)
          run.host.Press(platform::keys::kUp);
        if (frame == 120)
          run.host.Press(platform::keys::kRight);
        if (frame == 140)
          run.host.Press(platform::keys::kUp);
      }
      if (game == 2 && ++second_game_frames == 230)
        run.host.Press(platform::keys::kF1);
      gunner(frame);
    };
    // The answers, typed as each question is asked: y and Enter, then Enter
    // for the second game's instructions; n and Enter after the second.
    run.host.OnGameOverShown([this](float) {
      const Micros now = run.host.Now();
      if (game == 1) {
        run.host.TypeAt(now + kSecond, "y\r");
        run.host.TypeAt(now + 2 * kSecond, "\r");
      } else {
        run.host.TypeAt(now + kSecond, "n\r");
      }
      ++game;
    });
  }
  TwoGoldenGames(const TwoGoldenGames&) = delete;
  TwoGoldenGames& operator=(const TwoGoldenGames&) = delete;

  Harness run;
  int game = 1;
  long second_game_frames = 0;
};

}  // namespace korvand::testing
