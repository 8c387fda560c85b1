// A scripted run with a recorder listening: every game that reached its
// game-over question, as its replay would keep it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/replay/game_recorder.h"
#include "tests/game/harness.h"

namespace korvand::testing {

class RecordedRun {
 public:
  explicit RecordedRun(Micros time_of_day = TimeOfDay(10, 15, 7), int fps = 10,
                       bool alt_keys = false)
      : host(time_of_day),
        options{.frames_per_second = fps, .alt_keys = alt_keys},
        platform(host, options),
        game(platform),
        recorder(platform, game, options) {
    recorder.on_game_over = [this](const platform::RecordedGame& g) { games.push_back(g); };
    host.OnFrame([this](long frame) {
      if (on_frame)
        on_frame(frame);
    });
  }

  // Runs the program until it exits or the script runs out.
  void Run() {
    try {
      platform::PlatformRun(host, [this] { game::RunProgram(game); });
    } catch (const hosts::ScriptEnded&) {
    }
  }

  const Screen& screen() const { return platform.screen(); }
  const GameState& state() const { return game.state(); }

  ScriptedHost host;
  platform::PlatformOptions options;
  platform::Platform platform;
  game::Game game;
  replay::GameRecorder recorder;
  std::vector<platform::RecordedGame> games;
  std::function<void(long)> on_frame;
};

// Types `answers` in turn, one at each game-over question, a second after
// it is asked; after the last the script ends.
inline void AnswerQuestions(RecordedRun& run, std::vector<std::string> answers) {
  run.host.OnGameOverShown([&run, answers, next = std::size_t{0}](float) mutable {
    if (next < answers.size())
      run.host.TypeAt(run.host.Now() + kSecond, answers[next++]);
  });
}

// Fires whenever a torpedo fired now would meet the current ship.
inline void Gunner(RecordedRun& run) {
  run.on_frame = [&run](long) {
    if (FiringNowHits(run))
      run.host.Press(platform::keys::kF10);
  };
}

// A gunner's run: `title_keys` typed on the title a second in, Enter a
// second later, `also` to script more, then `answers` at the game-over
// questions; its games as recorded.
inline std::vector<platform::RecordedGame> GunnerGames(
    const std::string& title_keys, std::vector<std::string> answers,
    const std::function<void(RecordedRun&)>& also = {}) {
  RecordedRun run;
  run.host.TypeAt(kSecond, title_keys);
  run.host.TypeAt(2 * kSecond, "\r");
  Gunner(run);
  if (also)
    also(run);
  AnswerQuestions(run, std::move(answers));
  run.Run();
  return run.games;
}

}  // namespace korvand::testing
