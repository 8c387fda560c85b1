// Where the page's games go: each one that reached its game-over question,
// handed over by the run's keeper, to the page's hall of fame, with the run
// so far for a board.
#pragma once

#include "app/run/game_keeper.h"
#include "platform/replay_file.h"

namespace korvand::web {

// One a run: the run's games so far start with the program's.
class PageSink final : public run::GameSink {
 public:
  void Keep(const run::EndedGame& ended) override;

 private:
  platform::Replay run_;
};

}  // namespace korvand::web
