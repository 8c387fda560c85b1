// What the page keeps of its games: each one that reached its game-over
// question goes to the page's hall of fame, at the host's next wait, once
// the question is on the screen, so that keeping a game never holds a
// screen back.
#pragma once

#include <string>
#include <vector>

#include "hosts/forwarding/forwarding_host.h"
#include "platform/replay_file.h"

namespace korvand::hosts {

class PageKeeper final : public ForwardingHost {
 public:
  // `options_text` as the terminal program writes its options, e.g. "--fps 20".
  PageKeeper(platform::Host& inner, std::string options_text)
      : ForwardingHost(inner), options_text_(std::move(options_text)) {}

  // A game reached its game-over question.
  void GameOver(const platform::RecordedGame& game) { pending_.push_back(game); }

  void Wait(platform::Micros deadline) override;

 private:
  std::string options_text_;
  std::vector<platform::RecordedGame> pending_;  // ended, not yet handed to the page
};

}  // namespace korvand::hosts
