/*
 * Keeps the board in an SQLite file through a pool of connections, so that calls from several
 * threads can run side by side. A call takes a Lease on a connection, wraps it in a SqliteSession
 * and hands that to a shared step such as KeepIn or BoardIn, whose queries run on the connection's
 * cached statements. Calls that change data go through Write, which takes the write lock first and
 * commits last. A failed query throws StoreUnavailable, and unwinding then rolls back before the
 * connection returns to the pool. Inside the store the threads share the idle list, guarded by
 * mutex_.
 */
#include "board/sqlite_store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <variant>
#include <vector>

#include "board/queries.h"
#include "board/store_steps.h"

namespace korvand::board {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StoreUnavailable(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One connection and its prepared statements; used by one thread at a time.
class Connection {
 public:
  Connection(const std::string& path, long busy_timeout_ms) {
    // NOMUTEX leaves out SQLite's own locking of the connection, which rests on Lease giving it to
    // one call at a time. A failed open usually still sets db_, and that handle must be closed;
    // its message is copied first because the text belongs to the handle.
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
    // WAL mode is stored in the database file, but synchronous and foreign_keys last only as long
    // as the connection, so every new one sets them again.
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is still prepared.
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
    // The cache compares the pointer, not the text, so `sql` must be a constant that outlives the
    // connection. A reused statement also loses its bindings, because a reset alone keeps the old
    // values. Two live Query objects on one connection must not share an `sql`: the second would
    // restart the first one's statement.
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
      sqlite3_reset(found->second);
      sqlite3_clear_bindings(found->second);
      return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in `sql` is compiled, so each entry of a schema list has to be a
    // single statement.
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
  // Ends the read even when rows are left unread, as after a single Step. Otherwise the connection
  // would go back to the pool still holding an old snapshot.
  ~Query() { sqlite3_reset(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the query
    // is stepped.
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
    // sqlite3_column_bytes comes after sqlite3_column_text, so that it measures the UTF-8 form
    // just returned. Using that length keeps any NUL inside the text.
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
    // IMMEDIATE takes the write lock here, waiting up to the busy timeout. After a plain BEGIN a
    // call could read first and then be refused the lock because another writer had committed in
    // between.
    connection_.Exec("BEGIN IMMEDIATE");
  }
  ~Transaction() {
    // A failed COMMIT leaves done_ false, so it is rolled back too. sqlite3_exec is called
    // directly because Exec throws, and a throw during unwinding would end the program.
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

// The shared steps' view of one connection.
class SqliteSession final : public Session {
 public:
  explicit SqliteSession(Connection& connection) : connection_(connection) {}

  std::unique_ptr<Rows> Select(const char* sql, const std::vector<Value>& values) override {
    // The rows own their Query, so the statement stays active until the caller drops them. They
    // refer to the connection and must not outlive its lease.
    auto rows = std::make_unique<QueryRows>(connection_, sql);
    Bind(rows->query, values);
    return rows;
  }

  long Change(const char* sql, const std::vector<Value>& values) override {
    Query query(connection_, sql);
    Bind(query, values);
    query.Run();
    return sqlite3_changes(connection_.db());
  }

 private:
  struct QueryRows final : Rows {
    QueryRows(Connection& connection, const char* sql) : query(connection, sql) {}
    bool Next() override { return query.Step(); }
    std::int64_t Int(int column) override { return query.Int(column); }
    std::optional<std::string> Text(int column) override { return query.Text(column); }
    Query query;
  };

  static void Bind(Query& query, const std::vector<Value>& values) {
    int i = 0;
    for (const Value& value : values) {
      // SQLite numbers parameters from 1, so the first value goes to ?1.
      ++i;
      if (const auto* number = std::get_if<std::int64_t>(&value))
        query.Bind(i, *number);
      else
        query.Bind(i, std::get<std::optional<std::string>>(value));
    }
  }

  Connection& connection_;
};

class SqliteStore final : public Store {
 public:
  SqliteStore(std::string path, long busy_timeout_ms)
      : path_(std::move(path)), busy_timeout_ms_(busy_timeout_ms) {
    // Opens the first connection, so a path that cannot be opened makes the constructor throw.
    // That connection then waits in idle_ for the first call.
    Migrate();
  }

  bool Answers() override {
    try {
      // Inside the try because opening a new connection can fail as well as the query.
      Lease lease(*this);
      Query query(*lease, sql::kHealth);
      return query.Step();
    } catch (const StoreUnavailable&) {
      return false;
    }
  }

  Micros AnnounceRun(const std::string& run, Micros at) override {
    return Write([&](Session& session) {
      session.Change(sql::kAnnounceRun, {run, at});
      // Read back in the same transaction, so that the answer is the time the row holds, which
      // need not be the `at` given.
      return RunAnnouncedAtIn(session, run).value_or(at);
    });
  }

  std::optional<Micros> SinceAnnounced(const std::string& run) override {
    Lease lease(*this);
    SqliteSession session(*lease);
    const auto at = RunAnnouncedAtIn(session, run);
    if (!at)
      return std::nullopt;
    return NowUtc() - *at;
  }

  KeepResult Keep(const Submission& submission) override {
    return Write([&](Session& session) {
      return KeepIn(session, submission, [&] { return submission.kept_at; });
    });
  }

  BoardAnswer Board(const BoardQuery& board) override {
    Lease lease(*this);
    // One read transaction: the entries and "you" from the same moment.
    lease->Exec("BEGIN");
    // Declared after the lease, so it is destroyed before it: the transaction ends while this call
    // still holds the connection, also when BoardIn throws. Left open, it would make the next
    // BEGIN on this connection fail.
    struct End {
      Connection& c;
      ~End() { sqlite3_exec(c.db(), "COMMIT", nullptr, nullptr, nullptr); }
    } end{*lease};
    SqliteSession session(*lease);
    return BoardIn(session, board, board.now);
  }

  std::optional<Entry> Game(const std::string& id) override {
    Lease lease(*this);
    SqliteSession session(*lease);
    return GameIn(session, id);
  }

  std::optional<std::string> Replay(const std::string& id) override {
    Lease lease(*this);
    SqliteSession session(*lease);
    return ReplayIn(session, id);
  }

  Erased EraseName(const std::string& name_key, const std::string& token_hash) override {
    return Write([&](Session& session) { return EraseNameIn(session, name_key, token_hash); });
  }

  bool Hide(const std::string& id) override {
    return Write([&](Session& session) { return HideIn(session, id); });
  }

  bool FreeName(const std::string& name_key) override {
    return Write([&](Session& session) { return FreeNameIn(session, name_key); });
  }

  std::vector<NameListing> ListNames() override {
    Lease lease(*this);
    SqliteSession session(*lease);
    return ListNamesIn(session);
  }

  void Recount() override {
    Write([](Session& session) {
      RecountIn(session);
      // Write stores the work's result in a variable, so the work cannot return void.
      return true;
    });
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
      // Opening touches the disk and may wait, so other calls must not be held up by it. The pool
      // has no limit of its own: three calls at once with one idle connection reuse it and open
      // two, and afterwards three are idle.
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

  // `work` in one write transaction, committed unless it throws.
  template <class Work>
  std::invoke_result_t<Work&, Session&> Write(Work work) {
    // The order of these three matters, as they are destroyed in reverse: a throw from the work or
    // from Commit rolls back while the lease still holds the connection, and only then can another
    // thread take it.
    Lease lease(*this);
    Transaction transaction(*lease);
    SqliteSession session(*lease);
    auto result = work(session);
    transaction.Commit();
    return result;
  }

  // The schema's version is the file's user_version (0 for a file made
  // before versions were kept, which has version 1's tables). The missing
  // versions are made in one transaction, so a server that stops halfway
  // leaves the file as it was, and two servers starting together migrate once.
  void Migrate() {
    constexpr std::int64_t kVersion = sql::kSchemaVersion;
    Write([](Session& session) {
      // Read and let go before any change: a schema change waits for no reader.
      const std::int64_t have = [&] {
        const auto version = session.Select("PRAGMA user_version", {});
        return version->Next() ? version->Int(0) : 0;
      }();
      if (have > kVersion)
        throw StoreUnavailable("the database's schema is version " + std::to_string(have) +
                               ", newer than this server's " + std::to_string(kVersion));
      if (have < 1)
        for (const char* statement : sql::kSchema)
          session.Change(statement, {});
      if (have < 2) {
        for (const char* statement : sql::kSchema2)
          session.Change(statement, {});
      }
      if (have < 3)
        for (const char* statement : sql::kSchema3)
          session.Change(statement, {});
      if (have < 4) {
        for (const char* statement : sql::kSchema4)
          session.Change(statement, {});
        // Counts the games kept before version 4. A file at version 2 gets kSchema3, kSchema4 and
        // this recount; a file at version 4 skips every step.
        RecountIn(session);
      }
      static_assert(kVersion == 4, "the version written below");
      if (have < kVersion)
        session.Change("PRAGMA user_version = 4", {});
      return true;
    });
  }

  std::string path_;
  long busy_timeout_ms_;
  // Guards idle_ and is held only to take or return a connection, not while a query runs.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, long busy_timeout_ms) {
  return std::make_unique<SqliteStore>(path, busy_timeout_ms);
}

}  // namespace korvand::board
