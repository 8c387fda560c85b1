// The board on SQLite: one file, WAL with synchronous=FULL, so that a game
// acknowledged is on disk before its answer leaves and a power cut loses
// none of them.
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

namespace korvand::board {

// Opens (creating) the database at `path`; throws StoreUnavailable when it
// cannot. `busy_timeout_ms`: how long a write waits for another one.
[[nodiscard]] std::unique_ptr<Store> OpenSqliteStore(const std::string& path, long busy_timeout_ms);

}  // namespace korvand::board
