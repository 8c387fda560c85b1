/*
 * Runs a private PostgreSQL by forking initdb and pg_ctl, then talks to it through libpq. The
 * constructor picks the owning user and hands over to Make, which lays out the data folder, starts
 * the server, creates the board role and writes its password file, in that order, because each
 * step needs the one before. Later calls share running_, which decides whether a stop has work to
 * do, and error_, which keeps the latest failure. Queries go over the local socket as the
 * superuser, while the URIs handed out lead to TCP and need the password.
 */
#include "tests/postgres/pg_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "tests/board/board_helpers.h"

namespace korvand::pg_test {

namespace fs = std::filesystem;

std::string PostgresBinaries() {
  return KORVAND_PG_BIN;
}

namespace {

// Two hex digits a byte, so 16 bytes give 32 characters. None of them is a colon or a backslash,
// which the password file's format would need escaped.
std::string RandomHex(std::size_t bytes) {
  std::ifstream random("/dev/urandom", std::ios::binary);
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(random.get()));
    text += digits;
  }
  return text;
}

// At most the last 2000 bytes: a 2500-byte log is cut to start at byte 500. A file that does not
// exist reads as empty, as server.log does before the first start.
std::string Tail(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// libpq wants PQfinish even for a connection that failed, so the handle is owned before its status
// is looked at.
struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

}  // namespace

// As the superuser, over the socket in the scratch folder.
static Connection Connect(const fs::path& socket, std::uint16_t port, const char* database) {
  // The port matters on a socket too, since it is part of the socket file's name. A failed attempt
  // still returns a handle, so callers must check PQstatus.
  const std::string port_text = std::to_string(port);
  const char* const keys[] = {"host", "port", "user", "dbname", nullptr};
  const char* const values[] = {socket.c_str(), port_text.c_str(), "postgres", database, nullptr};
  return Connection(PQconnectdbParams(keys, values, 0));
}

PostgresCluster::PostgresCluster() {
  std::string pattern = (fs::temp_directory_path() / "korvand-pg-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = std::string("cannot make a scratch folder: ") + std::strerror(errno);
    return;
  }
  // Set only once the folder exists: the destructor takes an empty root_ to mean there is nothing
  // to remove.
  root_ = pattern;
  uid_ = geteuid();
  gid_ = getegid();
  if (uid_ == 0) {
    // initdb will not run as root: the cluster belongs to nobody.
    const passwd* owner = getpwnam("nobody");
    if (owner == nullptr) {
      error_ = "running as root and there is no user 'nobody' to own the cluster";
      return;
    }
    uid_ = owner->pw_uid;
    gid_ = owner->pw_gid;
    if (chown(root_.c_str(), uid_, gid_) != 0) {
      error_ = std::string("cannot give the scratch folder to nobody: ") + std::strerror(errno);
      return;
    }
  }
  // Its parents must let the owner through: /tmp does.
  made_ = Make();
  // Make can fail after the server has started, and Stop then ends it; before that point Stop
  // returns at once.
  if (!made_)
    Stop();
}

PostgresCluster::~PostgresCluster() {
  // An immediate stop skips the final checkpoint, which data about to be deleted does not need. It
  // must come before the folder is removed, and neither step reports a failure.
  if (running_)
    RunAsOwner({PostgresBinaries() + "/pg_ctl", "-D", (root_ / "data").string(), "-m", "immediate",
                "-w", "-t", "60", "stop"},
               "pg_ctl stop");
  std::error_code ignored;
  if (!root_.empty())
    fs::remove_all(root_, ignored);
}

bool PostgresCluster::Make() {
  const fs::path data = root_ / "data";
  // Local connections are trusted, which lets the superuser in over the socket without a password;
  // TCP connections must prove theirs by SCRAM.
  if (!RunAsOwner({PostgresBinaries() + "/initdb", "-D", data.string(), "-U", "postgres",
                   "--auth-local=trust", "--auth-host=scram-sha-256", "--encoding=UTF8",
                   "--locale=C", "--no-sync"},
                  "initdb"))
    return false;
  // Free now; the cluster takes it a moment later.
  port_ = board_test::FreePort();
  {
    // Appended because the last setting of a name wins over initdb's defaults. The enclosing block
    // closes the stream, so the lines are on disk before pg_ctl reads them.
    std::ofstream conf(data / "postgresql.conf", std::ios::app);
    conf << "port = " << port_ << "\n"
         << "listen_addresses = '127.0.0.1'\n"
         << "unix_socket_directories = '" << root_.string() << "'\n"
         << "max_connections = 60\n";
    if (!conf) {
      error_ = "cannot write postgresql.conf";
      return false;
    }
  }
  if (!Start())
    return false;
  // The board's role: its password only in the password file; the server
  // is given its SCRAM verifier, never the password itself.
  const std::string password = RandomHex(16);
  Connection admin = Connect(root_, port_, "postgres");
  if (PQstatus(admin.get()) != CONNECTION_OK) {
    error_ = std::string("cannot reach the new cluster: ") + PQerrorMessage(admin.get());
    return false;
  }
  std::unique_ptr<char, decltype(&PQfreemem)> verifier(
      PQencryptPasswordConn(admin.get(), password.c_str(), "board", "scram-sha-256"), PQfreemem);
  if (!verifier) {
    error_ = std::string("cannot make the role's verifier: ") + PQerrorMessage(admin.get());
    return false;
  }
  // A role's password cannot be a bound parameter: the verifier quoted by libpq.
  std::unique_ptr<char, decltype(&PQfreemem)> literal(
      PQescapeLiteral(admin.get(), verifier.get(), std::strlen(verifier.get())), PQfreemem);
  // Sent one by one: CREATE DATABASE cannot run in a transaction block, and two statements in one
  // PQexec would share one. The role comes first because the database names it as owner.
  for (const std::string& sql : {"CREATE ROLE board LOGIN PASSWORD " + std::string(literal.get()),
                                 std::string("CREATE DATABASE board OWNER board")}) {
    Result result(PQexec(admin.get(), sql.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      error_ = "cannot set up the board's role and database: " +
               std::string(PQresultErrorMessage(result.get()));
      return false;
    }
  }
  // Mode 0600 is required, as libpq ignores a password file that group or others can read. The *
  // in the database field makes the one line serve the databases NewDatabase adds later.
  const int file = open(passfile().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const std::string line = "127.0.0.1:" + std::to_string(port_) + ":*:board:" + password + "\n";
  const bool written =
      file >= 0 && write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (file >= 0)
    close(file);
  if (!written) {
    error_ = "cannot write the password file";
    return false;
  }
  return true;
}

// Forks, drops root if need be, runs the command and waits for it. command[0] must be a full path,
// since execv does not search PATH.
bool PostgresCluster::RunAsOwner(const std::vector<std::string>& command, const std::string& what) {
  const fs::path log = root_ / "commands.log";
  const pid_t child = fork();
  if (child == 0) {
    // Opened before the change of user, so the log belongs to the test's own user and the command
    // writes through the inherited descriptor.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (geteuid() == 0 && uid_ != 0 &&
        (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0))
      _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : command)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // Death by a signal counts as failure too, as do the child's own exits 126 (user not changed)
  // and 127 (command not run). The log is appended to, so its tail may show earlier commands as
  // well.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    error_ = what + " failed; it said:\n" + Tail(log) + Tail(root_ / "server.log");
    return false;
  }
  return true;
}

bool PostgresCluster::Start() {
  // With -w pg_ctl returns once the server is ready, up to 120 s, so Make can connect straight
  // afterwards.
  if (!RunAsOwner({PostgresBinaries() + "/pg_ctl", "-D", (root_ / "data").string(), "-l",
                   (root_ / "server.log").string(), "-w", "-t", "120", "start"},
                  "pg_ctl start"))
    return false;
  running_ = true;
  return true;
}

bool PostgresCluster::Stop() {
  if (!running_)
    return true;
  // A failed stop leaves running_ true, so a later Stop, Crash or the destructor tries again.
  running_ = !RunAsOwner({PostgresBinaries() + "/pg_ctl", "-D", (root_ / "data").string(), "-m",
                          "fast", "-w", "-t", "120", "stop"},
                         "pg_ctl stop");
  return !running_;
}

bool PostgresCluster::Crash() {
  if (!running_)
    return true;
  // No checkpoint is written, so the next Start has to recover from the write-ahead log.
  running_ = !RunAsOwner({PostgresBinaries() + "/pg_ctl", "-D", (root_ / "data").string(), "-m",
                          "immediate", "-w", "-t", "120", "stop"},
                         "pg_ctl stop -m immediate");
  return !running_;
}

std::string PostgresCluster::Uri(const std::string& database) const {
  return "postgresql://board@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresCluster::NewDatabase() {
  // Counted up before the attempt, so a failed name is not used again; the first is board_1. The
  // name is joined into the SQL because an identifier cannot be a bound parameter.
  const std::string name = "board_" + std::to_string(++databases_);
  if (!Column("CREATE DATABASE " + name + " OWNER board", {}, "postgres"))
    return "";
  return name;
}

pid_t PostgresCluster::postmaster() const {
  // The first line of postmaster.pid is the process id; a missing or unreadable file gives -1.
  std::ifstream file(root_ / "data" / "postmaster.pid");
  long pid = -1;
  if (!(file >> pid))
    return -1;
  return static_cast<pid_t>(pid);
}

std::optional<std::vector<std::string>> PostgresCluster::Column(
    const std::string& sql, const std::vector<std::string>& parameters,
    const std::string& database) {
  // A new connection for each call, so no session state carries over and a restart in between does
  // no harm.
  Connection connection = Connect(root_, port_, database.c_str());
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    error_ = std::string("cannot reach the cluster: ") + PQerrorMessage(connection.get());
    return std::nullopt;
  }
  std::vector<const char*> values;
  for (const std::string& parameter : parameters)
    values.push_back(parameter.c_str());
  // Null types leave the server to infer them, and the final 0 asks for results as text.
  Result result(PQexecParams(connection.get(), sql.c_str(), static_cast<int>(values.size()),
                             nullptr, values.data(), nullptr, nullptr, 0));
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    error_ = sql + ": " + PQresultErrorMessage(result.get());
    return std::nullopt;
  }
  // A command without rows, such as CREATE DATABASE, gives an empty vector, which is still
  // success; only nullopt means failure. Values are copied because they die with the result.
  std::vector<std::string> column;
  for (int row = 0; row < PQntuples(result.get()); ++row)
    column.emplace_back(PQgetisnull(result.get(), row, 0) ? "NULL"
                                                          : PQgetvalue(result.get(), row, 0));
  return column;
}

long PostgresCluster::Count(const std::string& sql, const std::vector<std::string>& parameters,
                            const std::string& database) {
  const auto column = Column(sql, parameters, database);
  // -1 stands for a failed query as well as for no rows. The value must be numeric, since stol
  // throws on other text.
  return column && !column->empty() ? std::stol(column->front()) : -1;
}

}  // namespace korvand::pg_test
