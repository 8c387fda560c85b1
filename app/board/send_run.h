// One run sent to its board, and what the board answered in one line that
// is safe to print: the run's file is removed once the board has it or has
// refused it for good, and kept while the board cannot be reached.
#pragma once

#include <string>

#include "app/board/board_http.h"
#include "app/board/board_store.h"

namespace korvand::board_client {

// Each request to a board ends within this, answered or not.
inline constexpr long kRequestTimeoutMs = 10000;

struct SendOutcome {
  enum class Kind { kSent, kRefused, kWaiting };
  Kind kind = Kind::kWaiting;
  std::string line;  // "korvand: the board at ... kept ...", made safe to print
};

// Sends `run` (its board and name checked again: the file is outside
// input) with the token kept for them, and keeps the token the board gives.
// The file is not removed here: the caller knows whether it is still current.
[[nodiscard]] SendOutcome SendRun(const BoardHttp& http, BoardStore& store, const PendingRun& run);

// POST /api/runs: the run's id, or empty when the board gave none.
[[nodiscard]] std::string AnnounceRun(const BoardHttp& http, const std::string& board);

}  // namespace korvand::board_client
