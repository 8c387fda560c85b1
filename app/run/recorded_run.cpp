/*
 * Puts a GameKeeper between the host and the platform, so the platform's waits pass through it and
 * hand over the games the recorder has reported.
 */
#include "app/run/recorded_run.h"

#include "app/replay/game_recorder.h"
#include "app/replay/options_text.h"
#include "game/game.h"
#include "game/operations.h"

namespace korvand::run {

int RunRecorded(platform::Host& host, const platform::PlatformOptions& options, GameSink& sink) {
  GameKeeper keeper(host, sink, replay::PlayOptionsText(options));
  platform::Platform platform(keeper, options);
  game::Game game(platform);
  replay::GameRecorder recorder(platform, game, options);
  recorder.on_game_over = [&](const platform::RecordedGame& recorded) {
    keeper.GameOver(recorded);
  };
  try {
    const int status = platform::PlatformRun(keeper, [&] { game::RunProgram(game); });
    keeper.KeepPending();
    return status;
  } catch (...) {
    // The run may also end by an exception, so a game still pending is kept before it goes on.
    keeper.KeepPending();
    throw;
  }
}

}  // namespace korvand::run
