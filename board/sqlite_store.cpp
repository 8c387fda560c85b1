#include "board/sqlite_store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "board/queries.h"

namespace korvand::board {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StoreUnavailable(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One connection and its prepared statements; used by one thread at a time.
class Connection {
 public:
  Connection(const std::string& path, long busy_timeout_ms) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreUnavailable("cannot open the database: " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_ms));
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
  }
  ~Connection() {
    for (auto& [sql, statement] : statements_)
      sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreUnavailable(std::string(sql) + ": " + text);
    }
  }

  sqlite3_stmt* Prepare(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
      sqlite3_reset(found->second);
      sqlite3_clear_bindings(found->second);
      return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
      Fail(db_, "cannot prepare a query");
    statements_.emplace(sql, statement);
    return statement;
  }

  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
};

// One statement's run: bound parameters only, rows read in turn.
class Query {
 public:
  Query(Connection& connection, const char* sql)
      : connection_(connection), statement_(connection.Prepare(sql)) {}
  ~Query() { sqlite3_reset(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int i, const std::string& text) {
    Check(sqlite3_bind_text(statement_, i, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Query& Bind(int i, const std::optional<std::string>& text) {
    if (!text) {
      Check(sqlite3_bind_null(statement_, i));
      return *this;
    }
    return Bind(i, *text);
  }
  Query& Bind(int i, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, i, value));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
      return true;
    if (status == SQLITE_DONE)
      return false;
    Fail(connection_.db(), "a query failed");
  }
  void Run() {
    while (Step()) {
    }
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }
  std::optional<std::string> Text(int column) {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
      return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  void Check(int status) {
    if (status != SQLITE_OK)
      Fail(connection_.db(), "cannot bind a parameter");
  }
  Connection& connection_;
  sqlite3_stmt* statement_;
};

// A write transaction: begun at once as the writer, rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) {
    connection_.Exec("BEGIN IMMEDIATE");
  }
  ~Transaction() {
    if (!done_)
      sqlite3_exec(connection_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    connection_.Exec("COMMIT");
    done_ = true;
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

Entry ReadEntry(Query& query) {
  Entry entry;
  entry.id = query.Text(0).value_or("");
  entry.name = query.Text(1).value_or("");
  entry.score = static_cast<long>(query.Int(2));
  entry.frames = static_cast<long>(query.Int(3));
  entry.fps = static_cast<int>(query.Int(4));
  entry.kept_at = query.Int(5);
  entry.announced = query.Int(6) != 0;
  entry.run = query.Text(7).value_or("");
  entry.game = static_cast<int>(query.Int(8));
  return entry;
}

Micros PeriodStart(Period period, Micros now) {
  switch (period) {
    case Period::kDay:
      return StartOfDay(now);
    case Period::kWeek:
      return StartOfIsoWeek(now);
    case Period::kAll:
      break;
  }
  return std::numeric_limits<Micros>::min();
}

class SqliteStore final : public Store {
 public:
  SqliteStore(std::string path, long busy_timeout_ms)
      : path_(std::move(path)), busy_timeout_ms_(busy_timeout_ms) {
    Lease lease(*this);
    for (const char* statement : sql::kSchema)
      lease->Exec(statement);
  }

  bool Answers() override {
    try {
      Lease lease(*this);
      Query query(*lease, sql::kHealth);
      return query.Step();
    } catch (const StoreUnavailable&) {
      return false;
    }
  }

  void AnnounceRun(const std::string& run, Micros at) override {
    Lease lease(*this);
    Transaction transaction(*lease);
    Query(*lease, sql::kAnnounceRun).Bind(1, run).Bind(2, at).Run();
    transaction.Commit();
  }

  std::optional<Micros> RunAnnouncedAt(const std::string& run) override {
    Lease lease(*this);
    Query query(*lease, sql::kRunAnnouncedAt);
    query.Bind(1, run);
    if (!query.Step())
      return std::nullopt;
    return query.Int(0);
  }

  KeepResult Keep(const Submission& submission) override {
    Lease lease(*this);
    Transaction transaction(*lease);
    KeepResult result;
    // The games this run brought before are skipped; one that another run
    // brought makes the whole submission a conflict.
    std::vector<const NewGame*> fresh;
    for (const NewGame& game : submission.games) {
      Query query(*lease, sql::kGameByDigest);
      query.Bind(1, game.digest);
      if (!query.Step()) {
        fresh.push_back(&game);
        continue;
      }
      result.known.push_back(query.Text(0).value_or(""));
      if (query.Text(1) != submission.run)
        result.outcome = KeepResult::Outcome::kKeptUnderAnotherRun;
    }
    if (result.outcome == KeepResult::Outcome::kKeptUnderAnotherRun)
      return result;
    if (fresh.empty()) {
      result.outcome = KeepResult::Outcome::kNothingNew;
      return result;
    }
    result.known.clear();
    {
      Query query(*lease, sql::kNameToken);
      query.Bind(1, submission.name_key);
      if (query.Step()) {
        const std::string kept = query.Text(0).value_or("");
        if (!submission.token_hash || *submission.token_hash != kept) {
          result.outcome = KeepResult::Outcome::kWrongToken;
          return result;
        }
      } else {
        result.name_is_new = true;
      }
    }
    if (result.name_is_new)
      Query(*lease, sql::kAddName)
          .Bind(1, submission.name_key)
          .Bind(2, submission.name_shown)
          .Bind(3, submission.new_token_hash)
          .Run();
    for (const NewGame* game : fresh)
      Query(*lease, sql::kAddGame)
          .Bind(1, game->id)
          .Bind(2, game->digest)
          .Bind(3, submission.run)
          .Bind(4, std::int64_t{game->game})
          .Bind(5, submission.name_key)
          .Bind(6, std::int64_t{game->score})
          .Bind(7, std::int64_t{game->frames})
          .Bind(8, std::int64_t{game->fps})
          .Bind(9, submission.kept_at)
          .Bind(10, std::int64_t{submission.announced ? 1 : 0})
          .Bind(11, game->replay)
          .Run();
    Query(*lease, sql::kTrimName)
        .Bind(1, submission.name_key)
        .Bind(2, std::int64_t{submission.games_per_name})
        .Run();
    for (const NewGame* game : fresh) {
      Entry entry;
      entry.id = game->id;
      entry.name = submission.name_shown;
      entry.score = game->score;
      entry.frames = game->frames;
      entry.fps = game->fps;
      entry.kept_at = submission.kept_at;
      entry.announced = submission.announced;
      entry.run = submission.run.value_or("");
      entry.game = game->game;
      entry.rank = RankOf(*lease, game->id, Period::kAll, submission.kept_at);
      result.kept.push_back(entry);
    }
    transaction.Commit();
    return result;
  }

  BoardAnswer Board(const BoardQuery& board) override {
    Lease lease(*this);
    // One read transaction: the entries and "you" from the same moment.
    lease->Exec("BEGIN");
    struct End {
      Connection& c;
      ~End() { sqlite3_exec(c.db(), "COMMIT", nullptr, nullptr, nullptr); }
    } end{*lease};
    BoardAnswer answer;
    const Micros since = PeriodStart(board.period, board.now);
    {
      Query query(*lease, board.period == Period::kAll ? sql::kBoard : sql::kBoardSince);
      query.Bind(1, std::int64_t{board.fps});
      if (board.period == Period::kAll)
        query.Bind(2, std::int64_t{board.limit});
      else
        query.Bind(2, since).Bind(3, std::int64_t{board.limit});
      long rank = 0;
      while (query.Step()) {
        answer.entries.push_back(ReadEntry(query));
        answer.entries.back().rank = ++rank;
      }
    }
    if (board.name_key) {
      Query query(*lease, sql::kBestOfName);
      query.Bind(1, *board.name_key).Bind(2, std::int64_t{board.fps}).Bind(3, since);
      if (query.Step()) {
        Entry you = ReadEntry(query);
        const std::int64_t seq = query.Int(9);
        you.rank = Above(*lease, you.fps, you.score, seq, since) + 1;
        answer.you = you;
      }
    }
    return answer;
  }

  std::optional<Entry> Game(const std::string& id) override {
    Lease lease(*this);
    Query query(*lease, sql::kGameById);
    query.Bind(1, id);
    if (!query.Step())
      return std::nullopt;
    Entry entry = ReadEntry(query);
    entry.rank =
        Above(*lease, entry.fps, entry.score, query.Int(9), std::numeric_limits<Micros>::min()) + 1;
    return entry;
  }

  std::optional<std::string> Replay(const std::string& id) override {
    Lease lease(*this);
    Query query(*lease, sql::kReplay);
    query.Bind(1, id);
    if (!query.Step())
      return std::nullopt;
    return query.Text(0);
  }

  Erased EraseName(const std::string& name_key, const std::string& token_hash) override {
    Lease lease(*this);
    Transaction transaction(*lease);
    Query query(*lease, sql::kNameToken);
    query.Bind(1, name_key);
    if (!query.Step())
      return Erased::kNoSuchName;
    if (query.Text(0).value_or("") != token_hash)
      return Erased::kWrongToken;
    Query(*lease, sql::kEraseGamesOfName).Bind(1, name_key).Run();
    Query(*lease, sql::kEraseName).Bind(1, name_key).Run();
    transaction.Commit();
    return Erased::kErased;
  }

  bool Hide(const std::string& id) override {
    Lease lease(*this);
    Transaction transaction(*lease);
    Query(*lease, sql::kHide).Bind(1, id).Run();
    const bool changed = sqlite3_changes(lease->db()) > 0;
    transaction.Commit();
    return changed;
  }

  bool FreeName(const std::string& name_key) override {
    Lease lease(*this);
    Transaction transaction(*lease);
    Query(*lease, sql::kEraseGamesOfName).Bind(1, name_key).Run();
    Query(*lease, sql::kEraseName).Bind(1, name_key).Run();
    const bool changed = sqlite3_changes(lease->db()) > 0;
    transaction.Commit();
    return changed;
  }

  std::vector<NameListing> ListNames() override {
    Lease lease(*this);
    Query query(*lease, sql::kListNames);
    std::vector<NameListing> names;
    while (query.Step())
      names.push_back({query.Text(0).value_or(""), static_cast<long>(query.Int(1))});
    return names;
  }

 private:
  // A connection from the pool, for one call; a new one when all are busy.
  class Lease {
   public:
    explicit Lease(SqliteStore& store) : store_(store) {
      std::unique_lock lock(store_.mutex_);
      if (!store_.idle_.empty()) {
        connection_ = std::move(store_.idle_.back());
        store_.idle_.pop_back();
        return;
      }
      lock.unlock();
      connection_ = std::make_unique<Connection>(store_.path_, store_.busy_timeout_ms_);
    }
    ~Lease() {
      std::lock_guard lock(store_.mutex_);
      store_.idle_.push_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() { return connection_.get(); }
    Connection& operator*() { return *connection_; }

   private:
    SqliteStore& store_;
    std::unique_ptr<Connection> connection_;
  };

  static long Above(Connection& connection, int fps, long score, std::int64_t seq, Micros since) {
    const bool all = since == std::numeric_limits<Micros>::min();
    Query query(connection, all ? sql::kAbove : sql::kAboveSince);
    query.Bind(1, std::int64_t{fps}).Bind(2, std::int64_t{score}).Bind(3, seq);
    if (!all)
      query.Bind(4, since);
    return query.Step() ? static_cast<long>(query.Int(0)) : 0;
  }

  // 0 when the game is not kept (a name's games beyond its best were let go).
  static long RankOf(Connection& connection, const std::string& id, Period period, Micros now) {
    Query query(connection, sql::kGameById);
    query.Bind(1, id);
    if (!query.Step())
      return 0;
    const Entry entry = ReadEntry(query);
    return Above(connection, entry.fps, entry.score, query.Int(9), PeriodStart(period, now)) + 1;
  }

  std::string path_;
  long busy_timeout_ms_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, long busy_timeout_ms) {
  return std::make_unique<SqliteStore>(path, busy_timeout_ms);
}

}  // namespace korvand::board
