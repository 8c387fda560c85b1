/*
 * Plays a replay through a PlaybackHost wrapped around the caller's host, adding to the caller's
 * ShownReplay as it goes, so lines already gathered survive an exception.
 */
#include "app/run/replay_show.h"

#include <utility>

#include "app/replay/replay_game.h"
#include "app/run/replay_check.h"
#include "hosts/replay/playback_host.h"

namespace korvand::run {

void ShowReplay(platform::Host& host, const platform::Replay& replay, ShownReplay& shown,
                hosts::PauseListener on_pause) {
  hosts::PlaybackHost playback(host, std::move(on_pause));
  for (std::size_t i = 0; i < replay.games.size(); ++i) {
    const platform::RecordedGame& recorded = replay.games[i];
    // A difference does not stop the game here, so its line is added only after the game has been
    // played.
    const GameCheck game = CheckOf(
        recorded,
        replay::ReplayGame(playback, recorded,
                           {.stop_at_difference = false, .linger = replay::kShownGameOverLingers}));
    if (game.verdict != GameCheck::Verdict::kAsRecorded)
      shown.told.push_back(OutcomeLine(i + 1, game));
    if (game.verdict == GameCheck::Verdict::kDamaged) {
      shown.damaged = true;
      return;
    }
  }
}

}  // namespace korvand::run
