// A whole program or one game on the scripted host, unpaced, for timing.
// Keys come from a per-frame policy called as each frame begins, so the
// timed stretch holds only the game's and the platform's own work.
#pragma once

#include <chrono>
#include <functional>

#include "game/game.h"
#include "game/operations.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/platform.h"

namespace korvand::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct ScriptedRun {
  // fps 0: frames follow each other at once, the virtual clock still moves
  // in the foreground music's waits.
  explicit ScriptedRun(int fps = 0) : platform(host, {.frames_per_second = fps}), game(platform) {}

  // One game as the game plays it, from its set-up until its game-over
  // question shows (after the clock's end or F1); the instructions' prompt
  // is answered at once.
  void PlayOneGame() {
    struct QuestionShown {};
    host.TypeAt(0, "\r");
    host.OnGameOverShown([](float) { throw QuestionShown{}; });
    try {
      game::PlayGame(game);
    } catch (const QuestionShown&) {
    }
  }

  hosts::ScriptedHost host;
  platform::Platform platform;
  game::Game game;
};

// A player who keeps every part of the picture busy: F10 whenever the
// torpedo is ready, the sight always moving, turned at the edges. Called
// as a frame begins.
inline void BusyGunner(ScriptedRun& run) {
  const game::GameState& s = run.game.state();
  if (s.torpedo_live == 0)
    run.host.Press(platform::keys::kF10);
  if (s.sight_step > 0 && s.sight_col >= 63)
    run.host.Press(platform::keys::kLeft);
  else if (s.sight_step == 0 || (s.sight_step < 0 && s.sight_col <= 7))
    run.host.Press(platform::keys::kRight);
}

}  // namespace korvand::bench
