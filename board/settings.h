// Every limit of the board, by name, with its default; docs/board.md gives
// the reason for each. `--set NAME=VALUE` changes one at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvand::board {

struct Settings {
  std::int64_t max_body_bytes = 1 << 20;         // a request's body, counted while read
  std::int64_t max_header_bytes = 16 * 1024;     // a request's line and headers
  std::int64_t max_games_per_run = 100;          // games in one submitted replay
  std::int64_t max_frames_per_game = 594 + 900;  // the clock's end with all three bonuses
  std::int64_t max_resimulation_ms = 10'000;     // one submission's re-simulation, wall clock
  std::int64_t submissions_per_minute = 10;      // POST /api/games per address
  std::int64_t runs_per_minute = 10;             // POST /api/runs per address
  std::int64_t games_per_name = 100;             // a name keeps its best games only
  std::int64_t pace_tolerance_percent = 20;      // an announced run may come this much sooner
  std::int64_t announcement_hours = 24;          // an announcement counts this long
  std::int64_t request_timeout_s = 30;           // a whole request, from its first byte
  std::int64_t max_connections = 4096;           // open at once; more are closed at once
  std::int64_t workers = 0;                      // re-simulation threads; 0: one a core
  std::int64_t max_queued_submissions = 256;     // waiting for a worker; more get 503
  std::int64_t board_default_limit = 10;         // entries when ?limit= is not given
  std::int64_t board_max_limit = 100;            // the most ?limit= may ask
  std::int64_t default_fps = 10;                 // the pace of the board page and ?fps=
  std::int64_t busy_timeout_ms = 5'000;          // how long a write waits for another
  std::int64_t db_connections = 8;               // PostgreSQL: the most this server opens
  std::int64_t db_timeout_ms = 5'000;    // PostgreSQL: connecting, a free connection, a query
  std::int64_t db_in_doubt_ms = 30'000;  // PostgreSQL: waiting to learn a lost COMMIT's outcome
};

// Sets the setting named `name`; false with `error` set when there is none
// of that name or the value is not a whole number in its range.
bool SetSetting(Settings& settings, std::string_view assignment, std::string& error);

// "name = value" lines, one a setting, for --settings and the docs' check.
std::string DescribeSettings(const Settings& settings);

}  // namespace korvand::board
