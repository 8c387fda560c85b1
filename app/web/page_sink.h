// Where the page's games go: each one that reached its game-over question,
// handed over by the run's keeper, to the page's hall of fame.
#pragma once

#include "app/run/game_keeper.h"

namespace korvand::web {

class PageSink final : public run::GameSink {
 public:
  void Keep(const run::EndedGame& ended) override;
};

}  // namespace korvand::web
