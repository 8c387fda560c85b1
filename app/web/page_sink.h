// Where the page's games go: each one that reached its game-over question,
// handed over by the run's keeper, to the page's hall of fame, with the run
// so far for a board.
#pragma once

#include <cstddef>

#include "app/run/game_keeper.h"
#include "platform/replay_file.h"

namespace korvand::web {

// The run so far in the full form while it is at most this large, in the
// compact form beyond: a board takes a body of at most 1 MiB, in which JSON
// writes each line feed as two bytes.
inline constexpr std::size_t kLargestFullRun = 768 * 1024;

// One a run: the run's games so far start with the program's.
class PageSink final : public run::GameSink {
 public:
  void Keep(const run::EndedGame& ended) override;

 private:
  platform::Replay run_;
};

}  // namespace korvand::web
