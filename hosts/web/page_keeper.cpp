#include "hosts/web/page_keeper.h"

#include "hosts/web/page_bridge.h"

namespace korvand::hosts {

void PageKeeper::Wait(platform::Micros deadline) {
  for (const platform::RecordedGame& game : pending_) {
    // Each game is kept as the text of a one-game replay, as the terminal keeps it.
    const std::string replay = platform::WriteReplay({{game}});
    page::KeepGame(static_cast<int>(game.score), static_cast<long>(game.frame_digests.size()),
                   options_text_.c_str(), replay.c_str());
  }
  pending_.clear();
  ForwardingHost::Wait(deadline);
}

}  // namespace korvand::hosts
