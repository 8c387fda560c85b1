// The board's queries in plain SQL with numbered parameters (?1, ?2, ...),
// the same text for every database behind the store: only the set-up and
// the way a write transaction begins are the database's own.
#pragma once

namespace korvand::board::sql {

// The schema's version: each store makes the versions a database lacks.
inline constexpr int kSchemaVersion = 4;

// Version 1: the names, the runs announced and the games.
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

// The boards' periods as the counts below key them.
inline constexpr int kPeriodAll = 0;
inline constexpr int kPeriodWeek = 1;
inline constexpr int kPeriodDay = 2;
// Acceptances a tie block spans: a rank's ties earlier in time are the
// blocks before its own, summed, and a count within its own.
inline constexpr long kTieBlock = 4096;
// Each count is kept in this many rows, a game counted in the row of its
// seq modulo it: writers keeping games of one score at once (on
// PostgreSQL) mostly change different rows, rather than each waiting for
// the commit of the one before; a sum reads that many rows more.
inline constexpr long kShards = 16;

// The counts kept beside the games, rebuilt from them: how many listed
// (not hidden) games of each score each board holds, all time (since 0),
// each ISO week and each UTC day (since its start); and how many of each
// score each block of `kTieBlock` acceptances holds. A day starts at a
// multiple of 86 400 000 000 us; 1970-01-01 was a Thursday.
#define KORVAND_BOARD_DAYS                         \
  "(SELECT fps, score, seq, kept_at / 86400000000" \
  " - (CASE WHEN kept_at % 86400000000 < 0 THEN 1 ELSE 0 END) AS day FROM games WHERE hidden = 0)"
inline constexpr const char* kRecount[] = {
    "DELETE FROM score_counts",
    "DELETE FROM tie_counts",
    "INSERT INTO score_counts (fps, period, since, score, shard, n, first_seq)"
    " SELECT fps, 0, 0, score, seq % 16, COUNT(*), MIN(seq) FROM games WHERE hidden = 0"
    " GROUP BY fps, score, seq % 16",
    "INSERT INTO score_counts (fps, period, since, score, shard, n, first_seq)"
    " SELECT fps, 1, week * 86400000000, score, seq % 16, COUNT(*), MIN(seq) FROM"
    " (SELECT fps, score, seq, day - ((day + 3) % 7 + 7) % 7 AS week FROM " KORVAND_BOARD_DAYS
    " AS d) AS w GROUP BY fps, week, score, seq % 16",
    "INSERT INTO score_counts (fps, period, since, score, shard, n, first_seq)"
    " SELECT fps, 2, day * 86400000000, score, seq % 16, COUNT(*), MIN(seq) "
    "FROM " KORVAND_BOARD_DAYS " AS d GROUP BY fps, day, score, seq % 16",
    "INSERT INTO tie_counts (fps, score, block, shard, n)"
    " SELECT fps, score, seq / 4096, seq % 16, COUNT(*) FROM games WHERE hidden = 0"
    " GROUP BY fps, score, seq / 4096, seq % 16",
};
#undef KORVAND_BOARD_DAYS

// Version 2: the counts, so that a rank is a sum over a few hundred rows
// rather than a count over every game above it (made again by version 4). `first_seq` is at most
// the seq of every game a row counts (a row is dropped when it counts none, and a game kept later
// has a greater seq than any kept before).
inline constexpr const char* kSchema2[] = {
    "CREATE TABLE score_counts ("
    " fps INTEGER NOT NULL,"
    " period INTEGER NOT NULL,"
    " since BIGINT NOT NULL,"
    " score BIGINT NOT NULL,"
    " n BIGINT NOT NULL,"
    " first_seq BIGINT NOT NULL,"
    " PRIMARY KEY (fps, period, since, score)) WITHOUT ROWID",
    "CREATE TABLE tie_counts ("
    " fps INTEGER NOT NULL,"
    " score BIGINT NOT NULL,"
    " block BIGINT NOT NULL,"
    " n BIGINT NOT NULL,"
    " PRIMARY KEY (fps, score, block)) WITHOUT ROWID",
};

// Version 3: a name's index led by the pace and whether hidden, the time
// last, so that a name's best on a board is read from it alone.
inline constexpr const char* kSchema3[] = {
    "DROP INDEX games_by_name",
    "CREATE INDEX games_by_name ON games (name_key, fps, hidden, score DESC, seq, kept_at)",
};

// Version 4: the counts in `kShards` rows each (then made from the games).
inline constexpr const char* kSchema4[] = {
    "DROP TABLE score_counts",
    "DROP TABLE tie_counts",
    "CREATE TABLE score_counts ("
    " fps INTEGER NOT NULL,"
    " period INTEGER NOT NULL,"
    " since BIGINT NOT NULL,"
    " score BIGINT NOT NULL,"
    " shard INTEGER NOT NULL,"
    " n BIGINT NOT NULL,"
    " first_seq BIGINT NOT NULL,"
    " PRIMARY KEY (fps, period, since, score, shard)) WITHOUT ROWID",
    "CREATE TABLE tie_counts ("
    " fps INTEGER NOT NULL,"
    " score BIGINT NOT NULL,"
    " block BIGINT NOT NULL,"
    " shard INTEGER NOT NULL,"
    " n BIGINT NOT NULL,"
    " PRIMARY KEY (fps, score, block, shard)) WITHOUT ROWID",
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
    " replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) RETURNING seq";
// What a change to the games returns for the counts: each game it changed,
// and whether it was hidden already (and so counted on no board).
#define KORVAND_BOARD_COUNTED " RETURNING fps, score, kept_at, seq, hidden"
// A name keeps only its best games: ties go to the earlier.
inline constexpr const char* kTrimName =
    "DELETE FROM games WHERE name_key = ?1 AND seq NOT IN"
    " (SELECT seq FROM games WHERE name_key = ?1 ORDER BY score DESC, seq LIMIT "
    "?2)" KORVAND_BOARD_COUNTED;

// The entries of one pace, best first, ties to the earlier acceptance: all
// of them, or those since a time. The rank index is read in order and the
// period filtered on the way from its last column, before any row is read.
inline constexpr const char* kBoard =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key"
    " WHERE g.fps = ?1 AND g.hidden = 0"
    " ORDER BY g.score DESC, g.seq LIMIT ?2";
inline constexpr const char* kBoardSince =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key"
    " WHERE g.fps = ?1 AND g.hidden = 0 AND g.kept_at >= ?2"
    " ORDER BY g.score DESC, g.seq LIMIT ?3";
// A name's games on one board read from the name's index in order, the
// period filtered from its last column; never the rank index walked until
// the name turns up.
inline constexpr const char* kBestOfName =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key"
    " WHERE g.name_key = ?1 AND g.fps = ?2 AND g.hidden = 0 AND g.kept_at >= ?3"
    " ORDER BY g.score DESC, g.seq LIMIT 1";
inline constexpr const char* kGameById =
    "SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at, g.announced, g.run, g.game, g.seq"
    " FROM games g JOIN names n ON n.name_key = g.name_key WHERE g.id = ?1 AND g.hidden = 0";
// How many entries stand above one of pace ?1, score ?2 and seq ?3, all
// time: those of a better score, summed from the counts; those of its score
// in the tie blocks before its own (?4), summed; and those of its score
// earlier in its own block (from seq ?5), counted from the rank index.
inline constexpr const char* kAbove =
    "SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts"
    " WHERE fps = ?1 AND period = 0 AND since = 0 AND score > ?2)"
    " + (SELECT COALESCE(SUM(n), 0) FROM tie_counts WHERE fps = ?1 AND score = ?2 AND block < ?4)"
    " + (SELECT COUNT(*) FROM games"
    " WHERE fps = ?1 AND hidden = 0 AND score = ?2 AND seq >= ?5 AND seq < ?3)";
// The same in the period ?4 from ?5 (rows of later periods count too, in
// case the clock went back): those of a better score summed, and those of
// its score accepted earlier in the period counted from the rank index,
// from the least seq the period's row of that score holds.
inline constexpr const char* kAboveSince =
    "SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts"
    " WHERE fps = ?1 AND period = ?4 AND since >= ?5 AND score > ?2)"
    " + (SELECT COUNT(*) FROM games"
    " WHERE fps = ?1 AND hidden = 0 AND score = ?2 AND seq < ?3 AND +kept_at >= ?5 AND seq >="
    " (SELECT COALESCE(MIN(first_seq), ?3) FROM score_counts"
    " WHERE fps = ?1 AND period = ?4 AND since >= ?5 AND score = ?2))";
inline constexpr const char* kReplay = "SELECT replay FROM games WHERE id = ?1 AND hidden = 0";

inline constexpr const char* kEraseGamesOfName =
    "DELETE FROM games WHERE name_key = ?1" KORVAND_BOARD_COUNTED;
inline constexpr const char* kEraseName = "DELETE FROM names WHERE name_key = ?1";
#undef KORVAND_BOARD_COUNTED
// RETURNING gives the row as changed: the game was listed until now.
inline constexpr const char* kHide =
    "UPDATE games SET hidden = 1 WHERE id = ?1 AND hidden = 0"
    " RETURNING fps, score, kept_at, seq, 0";
inline constexpr const char* kGameKnown = "SELECT 1 FROM games WHERE id = ?1";

// The counts' changes: ?6 games more or fewer in the row of pace ?1,
// period ?2 from ?3, score ?4, shard ?5 (a new row's least seq ?7); a row
// that counts none is dropped.
inline constexpr const char* kCountUp =
    "INSERT INTO score_counts (fps, period, since, score, shard, n, first_seq)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
    " ON CONFLICT (fps, period, since, score, shard)"
    " DO UPDATE SET n = score_counts.n + excluded.n";
inline constexpr const char* kCountDown =
    "UPDATE score_counts SET n = n - ?6"
    " WHERE fps = ?1 AND period = ?2 AND since = ?3 AND score = ?4 AND shard = ?5";
inline constexpr const char* kCountDrop =
    "DELETE FROM score_counts"
    " WHERE fps = ?1 AND period = ?2 AND since = ?3 AND score = ?4 AND shard = ?5 AND n <= 0";
// The same for the tie block ?3 of pace ?1 and score ?2, shard ?4, by ?5.
inline constexpr const char* kTieUp =
    "INSERT INTO tie_counts (fps, score, block, shard, n) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (fps, score, block, shard) DO UPDATE SET n = tie_counts.n + excluded.n";
inline constexpr const char* kTieDown =
    "UPDATE tie_counts SET n = n - ?5"
    " WHERE fps = ?1 AND score = ?2 AND block = ?3 AND shard = ?4";
inline constexpr const char* kTieDrop =
    "DELETE FROM tie_counts"
    " WHERE fps = ?1 AND score = ?2 AND block = ?3 AND shard = ?4 AND n <= 0";
inline constexpr const char* kListNames =
    "SELECT n.shown, COUNT(g.seq) FROM names n LEFT JOIN games g ON g.name_key = n.name_key"
    " GROUP BY n.name_key, n.shown ORDER BY n.name_key";

}  // namespace korvand::board::sql
