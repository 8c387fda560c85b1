#include "board/pg_store.h"

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "board/queries.h"
#include "board/store_steps.h"

namespace korvand::board {

namespace {

// Taken by every server while it migrates, so that two starting together
// migrate once.
constexpr const char* kMigrationLock = "7022537003210106925";
constexpr const char* kNow = "SELECT (EXTRACT(EPOCH FROM clock_timestamp()) * 1000000)::BIGINT";
// One name's submissions one at a time across servers: its token, its
// games and their trim to the best are decided together.
constexpr const char* kLockName = "SELECT pg_advisory_xact_lock(hashtextextended(?1, 0))";

// A rule of the data met another writer (a unique key, a serialisation
// failure): the whole transaction is tried again, and sees the other's work.
struct Conflict : StoreUnavailable {
  using StoreUnavailable::StoreUnavailable;
};
// The connection was lost before this transaction did anything: another
// connection may serve it.
struct Lost : StoreUnavailable {
  using StoreUnavailable::StoreUnavailable;
};
// The connection was lost while COMMIT was under way: the transaction may or
// may not have been kept, which only the database, once it answers, can say.
struct InDoubt : StoreUnavailable {
  using StoreUnavailable::StoreUnavailable;
};

// The shared queries number their parameters ?1, ?2; PostgreSQL's are $1, $2.
std::string ToPostgres(const char* sql) {
  std::string text = sql;
  for (std::size_t at = text.find('?'); at != std::string::npos; at = text.find('?', at + 1))
    if (at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9')
      text[at] = '$';
  return text;
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
}

// Each version's statements, in order; version 1 is SQLite's schema, its
// row number an identity column and every object made exactly once;
// version 2 the counts of ranks; version 3 the name's index led by the
// pace; version 4 the counts in shards, made from the games kept.
std::vector<std::vector<std::string>> Migrations() {
  std::vector<std::string> first;
  for (const char* statement : sql::kSchema) {
    std::string text = statement;
    ReplaceOnce(text, "IF NOT EXISTS ", "");
    ReplaceOnce(text, "seq INTEGER PRIMARY KEY",
                "seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    first.push_back(text);
  }
  const auto tables = [](const auto& statements) {
    std::vector<std::string> texts;
    for (const char* statement : statements) {
      std::string text = statement;
      ReplaceOnce(text, " WITHOUT ROWID", "");
      texts.push_back(text);
    }
    return texts;
  };
  const std::vector<std::string> names(std::begin(sql::kSchema3), std::end(sql::kSchema3));
  std::vector<std::string> sharded = tables(sql::kSchema4);
  for (const char* statement : sql::kRecount)
    sharded.emplace_back(statement);
  static_assert(sql::kSchemaVersion == 4, "a migration for each version");
  return {first, tables(sql::kSchema2), names, sharded};
}

using Parameters = std::vector<std::optional<std::string>>;

class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;

  [[nodiscard]] int rows() const { return PQntuples(result_); }
  [[nodiscard]] std::optional<std::string> Text(int row, int column) const {
    if (PQgetisnull(result_, row, column))
      return std::nullopt;
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  [[nodiscard]] std::int64_t Int(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
  }
  [[nodiscard]] long Changed() const { return std::strtol(PQcmdTuples(result_), nullptr, 10); }

 private:
  PGresult* result_;
};

class Connection {
 public:
  Connection(const PostgresOptions& options, const std::string& passfile) {
    const std::string seconds = std::to_string(std::max(2L, (options.timeout_ms + 999) / 1000));
    const std::string ms = std::to_string(options.timeout_ms);
    // Every statement, lock wait and silence of the network bounded, so
    // that no request waits on the database past the timeout.
    const std::string server_options =
        "-c statement_timeout=" + ms + " -c lock_timeout=" + ms +
        " -c idle_in_transaction_session_timeout=" + std::to_string(options.timeout_ms * 2) +
        " -c TimeZone=UTC";
    std::vector<const char*> keys = {
        "connect_timeout",     "application_name", "keepalives",       "keepalives_idle",
        "keepalives_interval", "keepalives_count", "tcp_user_timeout", "options"};
    std::vector<const char*> values = {seconds.c_str(), "korvand-board",       "1", "5", "2", "2",
                                       ms.c_str(),      server_options.c_str()};
    if (!passfile.empty()) {
      keys.push_back("passfile");
      values.push_back(passfile.c_str());
    }
    // The URI last: what it says wins, and its sslmode is libpq's to honour.
    keys.push_back("dbname");
    values.push_back(options.uri.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    connection_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(connection_) != CONNECTION_OK) {
      const std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
      PQfinish(connection_);
      throw StoreUnavailable("cannot connect to PostgreSQL: " + Trimmed(message));
    }
  }
  ~Connection() { PQfinish(connection_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] bool Healthy() const { return PQstatus(connection_) == CONNECTION_OK; }

  // A statement without parameters (BEGIN, COMMIT, a migration's).
  Result Exec(const std::string& sql) { return Check(PQexec(connection_, sql.c_str()), sql); }

  // One of the shared queries, prepared once a connection, its parameters bound.
  Result Run(const char* sql, const Parameters& parameters) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
      const std::string name = "q" + std::to_string(prepared_.size());
      Check(PQprepare(connection_, name.c_str(), ToPostgres(sql).c_str(), 0, nullptr), sql);
      found = prepared_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    for (const auto& parameter : parameters)
      values.push_back(parameter ? parameter->c_str() : nullptr);
    return Check(PQexecPrepared(connection_, found->second.c_str(), static_cast<int>(values.size()),
                                values.data(), nullptr, nullptr, 0),
                 sql);
  }

  void RollBackQuietly() {
    if (Healthy())
      PQclear(PQexec(connection_, "ROLLBACK"));
  }

 private:
  static std::string Trimmed(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    return message;
  }

  Result Check(PGresult* raw, const std::string& what) {
    Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (raw && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
      return result;
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    const std::string message =
        Trimmed(raw ? PQresultErrorMessage(raw) : PQerrorMessage(connection_));
    if (code == "23505" || code == "40001" || code == "40P01")
      throw Conflict(message);
    if (!Healthy() && what.rfind("BEGIN", 0) == 0)
      throw Lost(message);
    if (!Healthy() && what == "COMMIT")
      throw InDoubt("PostgreSQL: " + message);
    throw StoreUnavailable("PostgreSQL: " + message);
  }

  PGconn* connection_ = nullptr;
  std::map<const char*, std::string> prepared_;
};

// The shared steps' view of one connection.
class PostgresSession final : public Session {
 public:
  explicit PostgresSession(Connection& connection) : connection_(connection) {}

  std::unique_ptr<Rows> Select(const char* sql, const std::vector<Value>& values) override {
    return std::make_unique<ResultRows>(connection_.Run(sql, Texts(values)));
  }

  long Change(const char* sql, const std::vector<Value>& values) override {
    return connection_.Run(sql, Texts(values)).Changed();
  }

 private:
  // Rows already read whole: the next of them in turn.
  struct ResultRows final : Rows {
    explicit ResultRows(Result all) : result(std::move(all)) {}
    bool Next() override { return ++row < result.rows(); }
    std::int64_t Int(int column) override { return result.Int(row, column); }
    std::optional<std::string> Text(int column) override { return result.Text(row, column); }
    Result result;
    int row = -1;
  };

  // libpq takes every parameter as text.
  static Parameters Texts(const std::vector<Value>& values) {
    Parameters texts;
    for (const Value& value : values) {
      if (const auto* number = std::get_if<std::int64_t>(&value))
        texts.emplace_back(std::to_string(*number));
      else
        texts.push_back(std::get<std::optional<std::string>>(value));
    }
    return texts;
  }

  Connection& connection_;
};

std::string PassFile() {
  if (std::getenv("PGPASSFILE"))
    return "";
  const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
  if (!credentials || credentials[0] != '/')
    return "";
  const auto file = std::filesystem::path(credentials) / "pgpass";
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) ? file.string() : "";
}

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(PostgresOptions options)
      : options_(std::move(options)), passfile_(PassFile()) {
    Migrate();
  }

  bool Answers() override {
    try {
      return Transact([](Connection& c, Session&) { return c.Run(sql::kHealth, {}).rows() == 1; });
    } catch (const StoreUnavailable&) {
      return false;
    }
  }

  // The time kept is the database's, whichever server announces: read
  // back, since a try again after a lost commit keeps the first try's.
  Micros AnnounceRun(const std::string& run, Micros) override {
    return Transact([&](Connection& c, Session& session) {
      const Micros now = Now(c);
      session.Change(sql::kAnnounceRun, {run, now});
      return RunAnnouncedAtIn(session, run).value_or(now);
    });
  }

  std::optional<Micros> SinceAnnounced(const std::string& run) override {
    return Transact([&](Connection& c, Session& session) -> std::optional<Micros> {
      const auto at = RunAnnouncedAtIn(session, run);
      if (!at)
        return std::nullopt;
      return Now(c) - *at;
    });
  }

  KeepResult Keep(const Submission& submission) override {
    return Transact([&](Connection& c, Session& session) {
      c.Run(kLockName, {submission.name_key});
      return KeepIn(session, submission, [&] { return Now(c); });
    });
  }

  // One snapshot: the entries and "you" from the same moment.
  BoardAnswer Board(const BoardQuery& board) override {
    return Transact(
        [&](Connection& c, Session& session) { return BoardIn(session, board, Now(c)); },
        "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  }

  std::optional<Entry> Game(const std::string& id) override {
    return Transact([&](Connection&, Session& session) { return GameIn(session, id); });
  }

  std::optional<std::string> Replay(const std::string& id) override {
    return Transact([&](Connection&, Session& session) { return ReplayIn(session, id); });
  }

  Erased EraseName(const std::string& name_key, const std::string& token_hash) override {
    return Transact([&](Connection& c, Session& session) {
      c.Run(kLockName, {name_key});
      return EraseNameIn(session, name_key, token_hash);
    });
  }

  bool Hide(const std::string& id) override {
    return Transact([&](Connection&, Session& session) { return HideIn(session, id); });
  }

  bool FreeName(const std::string& name_key) override {
    return Transact([&](Connection& c, Session& session) {
      c.Run(kLockName, {name_key});
      return FreeNameIn(session, name_key);
    });
  }

  std::vector<NameListing> ListNames() override {
    return Transact([&](Connection&, Session& session) { return ListNamesIn(session); });
  }

  // Under a lock that keeps every writer of games out meanwhile; the
  // operator's command, so not bounded by the requests' statement timeout.
  void Recount() override {
    Transact([&](Connection& c, Session& session) {
      c.Exec("SET LOCAL statement_timeout = 0");
      c.Exec("LOCK TABLE games IN SHARE MODE");
      RecountIn(session);
      return true;
    });
  }

 private:
  // A connection of the pool for one transaction: an idle one, or a new one
  // while fewer than the bound are open; otherwise it waits, at most the timeout.
  class Lease {
   public:
    explicit Lease(PostgresStore& store) : store_(store) {
      std::unique_lock lock(store_.mutex_);
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(store_.options_.timeout_ms);
      if (!store_.free_.wait_until(lock, deadline, [&] {
            return !store_.idle_.empty() || store_.open_ < store_.options_.connections;
          }))
        throw StoreUnavailable("all " + std::to_string(store_.options_.connections) +
                               " connections to PostgreSQL are busy");
      if (!store_.idle_.empty()) {
        connection_ = std::move(store_.idle_.back());
        store_.idle_.pop_back();
        return;
      }
      ++store_.open_;
      lock.unlock();
      try {
        connection_ = std::make_unique<Connection>(store_.options_, store_.passfile_);
      } catch (...) {
        Release();
        throw;
      }
    }
    ~Lease() {
      if (connection_ && connection_->Healthy()) {
        std::lock_guard lock(store_.mutex_);
        store_.idle_.push_back(std::move(connection_));
        store_.free_.notify_one();
        return;
      }
      connection_.reset();
      Release();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *connection_; }

   private:
    void Release() {
      std::lock_guard lock(store_.mutex_);
      --store_.open_;
      store_.free_.notify_one();
    }
    PostgresStore& store_;
    std::unique_ptr<Connection> connection_;
  };

  // `work` in one transaction, committed; tried again when it met another
  // writer, or when its connection was found lost before it began. When the
  // connection is lost during COMMIT, the work is done again once the
  // database answers (within in_doubt_ms), and the shared steps see what the
  // first try kept: a submission whose games were kept gets its 201 and the
  // name's new token, not a 503 that would leave the name's token unknown.
  template <class Work>
  std::invoke_result_t<Work&, Connection&, Session&> Transact(Work work,
                                                              const char* begin = "BEGIN") {
    using Clock = std::chrono::steady_clock;
    constexpr int kConflicts = 8;
    int conflicts = 0;
    long lost = 0;
    std::optional<Clock::time_point> in_doubt_until;
    // Past a loss at COMMIT, every failure to reach the database is waited out until then.
    const auto wait_out = [&] {
      if (!in_doubt_until || Clock::now() >= *in_doubt_until)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return true;
    };
    for (;;) {
      std::optional<Lease> lease;
      try {
        lease.emplace(*this);
      } catch (const StoreUnavailable&) {
        if (wait_out())
          continue;
        throw;
      }
      Connection& c = **lease;
      try {
        c.Exec(begin);
        PostgresSession session(c);
        auto result = work(c, session);
        c.Exec("COMMIT");
        return result;
      } catch (const Conflict&) {
        c.RollBackQuietly();
        if (++conflicts >= kConflicts)
          throw StoreUnavailable("a write met others " + std::to_string(kConflicts) + " times");
      } catch (const InDoubt&) {
        if (!in_doubt_until)
          in_doubt_until = Clock::now() + std::chrono::milliseconds(options_.in_doubt_ms);
        if (!wait_out())
          throw;
      } catch (const Lost&) {
        if (++lost > options_.connections && !wait_out())
          throw;
      } catch (const StoreUnavailable&) {
        c.RollBackQuietly();
        if (!wait_out())
          throw;
      } catch (...) {
        c.RollBackQuietly();
        throw;
      }
    }
  }

  static Micros Now(Connection& c) { return c.Exec(kNow).Int(0, 0); }

  // Under a lock every server takes, each version not yet in the database
  // made in one transaction: a migration that fails leaves it as it was.
  void Migrate() {
    PostgresOptions patient = options_;
    patient.timeout_ms = std::max(options_.timeout_ms, 120'000L);
    Connection c(patient, passfile_);
    c.Exec(std::string("SELECT pg_advisory_lock(") + kMigrationLock + ")");
    const bool versioned =
        c.Exec("SELECT to_regclass('korvand_board_schema') IS NOT NULL").Text(0, 0) == "t";
    const auto have = static_cast<std::size_t>(
        versioned ? c.Exec("SELECT COALESCE(MAX(version), 0) FROM korvand_board_schema").Int(0, 0)
                  : 0);
    const auto migrations = Migrations();
    if (have > migrations.size())
      throw StoreUnavailable("the database's schema is version " + std::to_string(have) +
                             ", newer than this server's " + std::to_string(migrations.size()));
    for (std::size_t version = have + 1; version <= migrations.size(); ++version) {
      try {
        c.Exec("BEGIN");
        if (!versioned && version == 1)
          c.Exec("CREATE TABLE korvand_board_schema (version INTEGER NOT NULL)");
        for (const std::string& statement : migrations[version - 1])
          c.Exec(statement);
        c.Exec("DELETE FROM korvand_board_schema");
        c.Exec("INSERT INTO korvand_board_schema (version) VALUES (" + std::to_string(version) +
               ")");
        c.Exec("COMMIT");
      } catch (const StoreUnavailable& failure) {
        c.RollBackQuietly();
        throw StoreUnavailable("the schema's migration to version " + std::to_string(version) +
                               " failed, the database is as it was: " + failure.what());
      }
    }
    // The session's end lets the lock go too.
    c.Exec(std::string("SELECT pg_advisory_unlock(") + kMigrationLock + ")");
  }

  PostgresOptions options_;
  std::string passfile_;
  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<std::unique_ptr<Connection>> idle_;
  long open_ = 0;
};

}  // namespace

bool IsPostgresUri(const std::string& text) {
  return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> OpenPostgresStore(const PostgresOptions& options) {
  char* error = nullptr;
  PQconninfoOption* parsed = PQconninfoParse(options.uri.c_str(), &error);
  if (!parsed) {
    std::string message = error ? error : "out of memory";
    PQfreemem(error);
    while (!message.empty() && message.back() == '\n')
      message.pop_back();
    throw std::invalid_argument("--db: " + message);
  }
  bool password = false;
  for (const PQconninfoOption* option = parsed; option->keyword; ++option)
    if (std::string(option->keyword) == "password" && option->val && option->val[0])
      password = true;
  PQconninfoFree(parsed);
  if (password)
    throw std::invalid_argument(
        "--db: no password in the URI, where every local user can read it; "
        "give it in PGPASSFILE or the service's pgpass credential");
  return std::make_unique<PostgresStore>(options);
}

}  // namespace korvand::board
