// What a run keeps of its games: each one that reached its game-over
// question goes into the --record file and is offered to the hall of fame,
// both at the host's next wait, once the question is on the screen, so
// that keeping a game never holds a screen back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/scores/score_keeper.h"
#include "hosts/replay/forwarding_host.h"
#include "platform/replay_file.h"

namespace korvand::app {

class RunKeeper final : public hosts::ForwardingHost {
 public:
  // `keeper` may be empty (--no-scores), as may `record_path`.
  RunKeeper(platform::Host& inner, std::optional<scores::ScoreKeeper> keeper,
            std::string record_path, std::string options_text);

  // A game reached its game-over question.
  void GameOver(const platform::RecordedGame& game);

  void Wait(platform::Micros deadline) override;

  // After the terminal is given back: what is pending is kept, and the
  // lines to tell the player come back, each starting "korvand: ".
  std::vector<std::string> Finish();

 private:
  void KeepPending();

  std::optional<scores::ScoreKeeper> keeper_;
  std::string record_path_;
  std::string options_text_;
  platform::Replay run_;                   // every game so far, for the record file
  std::vector<scores::KeptGame> pending_;  // ended, not yet offered
  bool record_due_ = false;
  std::string record_failure_;
};

// The local time now as "YYYY-MM-DD hh:mm:ss".
[[nodiscard]] std::string LocalTimeText();

}  // namespace korvand::app
