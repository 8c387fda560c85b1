// The board on PostgreSQL, for several servers side by side on one
// database: the same tables and queries as on SQLite, a schema version kept
// in the database and migrated under an advisory lock, a bounded pool of
// connections, and the database's clock for every time it keeps.
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

namespace korvand::board {

struct PostgresOptions {
  std::string uri;            // libpq's connection URI, never with a password in it
  long connections = 8;       // the pool's bound: the most this server opens at once
  long timeout_ms = 5'000;    // connecting, waiting for a connection, one statement
  long in_doubt_ms = 30'000;  // waiting for the database after a COMMIT lost its connection
};

// The password, when not in the URI's user's ~/.pgpass or $PGPASSFILE, from
// the file "pgpass" of systemd's $CREDENTIALS_DIRECTORY (LoadCredential=).
// Throws StoreUnavailable when the database cannot be reached or migrated,
// and std::invalid_argument when the URI is not one this board takes.
[[nodiscard]] std::unique_ptr<Store> OpenPostgresStore(const PostgresOptions& options);

// Whether `text` names a PostgreSQL database (postgresql:// or postgres://).
[[nodiscard]] bool IsPostgresUri(const std::string& text);

}  // namespace korvand::board
