// The terminal program's board: chosen from the options and the settings
// file, checked before the terminal is taken, and --send-pending.
#pragma once

#include <memory>
#include <string>

#include "app/board/board_sender.h"
#include "app/options.h"

namespace korvand::app {

struct BoardRun {
  int status = 0;  // 2: a mistake in the options or the settings, already told
  std::unique_ptr<board_client::BoardSender> sender;  // none: no board, or none reachable
  std::string unavailable;  // why a board asked for cannot be used, to tell after the game
};

[[nodiscard]] BoardRun StartBoard(const Options& options);

// --send-pending: each run waiting sent to its board, a line for each.
[[nodiscard]] int SendPending();

}  // namespace korvand::app
