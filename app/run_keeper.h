// What the terminal program keeps of its games: each one that reached its
// game-over question goes into the --record file and is offered to the
// hall of fame, as the run's keeper hands it over at the host's next wait.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/board/board_sender.h"
#include "app/record_file.h"
#include "app/run/game_keeper.h"
#include "app/scores/score_keeper.h"
#include "platform/replay_file.h"

namespace korvand::app {

class RunKeeper final : public run::GameSink {
 public:
  // `keeper` may be empty (--no-scores), as may `record` (no --record).
  RunKeeper(std::optional<scores::ScoreKeeper> keeper, std::optional<RecordFile> record);

  void Keep(const run::EndedGame& ended) override;

  // The run so far sent to `sender` after each game (none: no board);
  // `unavailable`, where a board was asked for but cannot be used, told at the end.
  void SendTo(board_client::BoardSender* sender, std::string unavailable) {
    board_ = sender;
    board_unavailable_ = std::move(unavailable);
  }

  // After the terminal is given back: the lines to tell the player, each
  // starting "korvand: ".
  std::vector<std::string> Finish();

  [[nodiscard]] bool kept_a_game() const { return kept_a_game_; }
  // A game of the run is missing from the record file (known after Finish).
  [[nodiscard]] bool record_failed() const { return record_ && recorded_ < run_.games.size(); }

 private:
  std::optional<scores::ScoreKeeper> keeper_;
  void Record();

  std::optional<RecordFile> record_;
  platform::Replay run_;        // every game so far, for the record file and the board
  std::size_t recorded_ = 0;    // how many of them the file holds
  std::string record_failure_;  // why the last write failed
  bool kept_a_game_ = false;
  board_client::BoardSender* board_ = nullptr;
  std::string board_unavailable_;
};

// The local time now as "YYYY-MM-DD hh:mm:ss".
[[nodiscard]] std::string LocalTimeText();

}  // namespace korvand::app
