// The board's queries in plain SQL with numbered parameters (?1, ?2, ...),
// the same text for every database behind the store: only the set-up and
// the way a write transaction begins are the database's own.
#pragma once

namespace korvand::board::sql {

inline constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS names ("
    " name_key TEXT PRIMARY KEY,"
    " shown TEXT NOT NULL,"
    " token_hash TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS runs ("
    " run TEXT PRIMARY KEY,"
    " announced_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS games ("
    " seq INTEGER PRIMARY KEY,"
    " id TEXT NOT NULL UNIQUE,"
    " digest TEXT NOT NULL UNIQUE,"
    " run TEXT,"
    " game INTEGER NOT NULL,"
    " name_key TEXT NOT NULL REFERENCES names(name_key),"
    " score BIGINT NOT NULL,"
    " frames BIGINT NOT NULL,"
    " fps INTEGER NOT NULL,"
    " kept_at BIGINT NOT NULL,"
    " announced INTEGER NOT NULL,"
    " hidden INTEGER NOT NULL DEFAULT 0,"
    " replay TEXT NOT NULL)",
    // kept_at last: a period's board and rank are read from the index alone.
    "CREATE INDEX IF NOT EXISTS games_by_rank ON games (fps, hidden, score DESC, seq, kept_at)",
    "CREATE INDEX IF NOT EXISTS games_by_name ON games (name_key, score DESC, seq)",
};

inline constexpr const char* kHealth = "SELECT 1";

// Once: a try of the same announcement after a lost commit finds it made.
inline constexpr const char* kAnnounceRun =
    "INSERT INTO runs (run, announced_at) VALUES (?1, ?2) ON CONFLICT (run) DO NOTHING";
inline constexpr const char* kRunAnnouncedAt = "SELECT announced_at FROM runs WHERE run = ?1";

inline constexpr const char* kNameToken = "SELECT token_hash FROM names WHERE name_key = ?1";
inline constexpr const char* kAddName =
    "INSERT INTO names (name_key, shown, token_hash) VALUES (?1, ?2, ?3)";
inline constexpr const char* kGameByDigest = "SELECT id, run FROM games WHERE digest = ?1";
inline constexpr const char* kAddGame =
    "INSERT INTO games (id, digest, run, game, name_key, score, frames, fps, kept_at, announced,"
    " replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
// A name keeps only its best games: ties go to the earlier.
inline constexpr const char* kTrimName =
    "DELETE FROM games WHERE name_key = ?1 AND seq NOT IN"
    " (SELECT seq FROM games WHERE name_key = ?1 ORDER BY score DESC, seq LIMIT ?2)";

// The entries of one pace, best first, ties to the earlier acceptance: all
// of them, or those since a time. The time's term is written `+g.kept_at`
// so that it is no index's: the rank index is read in order and the period
// filtered on the way, never the period's games sorted afresh.
inline constexpr const char* kBoard =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key"
    " WHERE g.fps = ?1 AND g.hidden = 0"
    " ORDER BY g.score DESC, g.seq LIMIT ?2";
inline constexpr const char* kBoardSince =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key"
    " WHERE g.fps = ?1 AND g.hidden = 0 AND +g.kept_at >= ?2"
    " ORDER BY g.score DESC, g.seq LIMIT ?3";
inline constexpr const char* kBestOfName =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key"
    " WHERE g.name_key = ?1 AND g.fps = ?2 AND g.hidden = 0 AND +g.kept_at >= ?3"
    " ORDER BY g.score DESC, g.seq LIMIT 1";
inline constexpr const char* kGameById =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key WHERE g.id = ?1 AND g.hidden = 0";
// How many entries stand above one of score ?2 accepted as ?3: of all time
// (read from the rank index alone), or since ?4.
inline constexpr const char* kAbove =
    "SELECT COUNT(*) FROM games WHERE fps = ?1 AND hidden = 0"
    " AND (score > ?2 OR (score = ?2 AND seq < ?3))";
inline constexpr const char* kAboveSince =
    "SELECT COUNT(*) FROM games WHERE fps = ?1 AND hidden = 0 AND +kept_at >= ?4"
    " AND (score > ?2 OR (score = ?2 AND seq < ?3))";
inline constexpr const char* kReplay = "SELECT replay FROM games WHERE id = ?1 AND hidden = 0";

inline constexpr const char* kEraseGamesOfName = "DELETE FROM games WHERE name_key = ?1";
inline constexpr const char* kEraseName = "DELETE FROM names WHERE name_key = ?1";
inline constexpr const char* kHide = "UPDATE games SET hidden = 1 WHERE id = ?1";
inline constexpr const char* kListNames =
    "SELECT n.shown, COUNT(g.seq) FROM names n LEFT JOIN games g ON g.name_key = n.name_key"
    " GROUP BY n.name_key, n.shown ORDER BY n.name_key";

}  // namespace korvand::board::sql
