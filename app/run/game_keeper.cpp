#include "app/run/game_keeper.h"

namespace korvand::run {

void GameKeeper::Wait(platform::Micros deadline) {
  KeepPending();
  inner().Wait(deadline);
}

void GameKeeper::KeepPending() {
  // Taken first: a sink that throws leaves nothing to be kept twice.
  std::vector<platform::RecordedGame> games = std::move(pending_);
  pending_.clear();
  for (const platform::RecordedGame& game : games)
    sink_.Keep(EndedGame{.game = game,
                         .score = static_cast<long>(game.score),
                         .frames = static_cast<long>(game.frame_digests.size()),
                         .options = options_text_,
                         .replay = platform::WriteReplay({{game}})});
}

}  // namespace korvand::run
