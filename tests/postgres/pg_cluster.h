// A PostgreSQL cluster of the test's own: made with initdb in a scratch
// folder, run as a user other than root (initdb refuses root), on a port
// of its own on 127.0.0.1 and a socket in that folder; removed with it.
// The board's role logs in over TCP with a password kept only in a
// password file, as a deployment gives it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvand::pg_test {

class PostgresCluster {
 public:
  // Makes and starts the cluster; ok() says whether it stands, error() why not.
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  [[nodiscard]] bool ok() const { return made_; }
  [[nodiscard]] const std::string& error() const { return error_; }

  // pg_ctl start and stop on the same folder and port; false with error() set.
  bool Start();
  bool Stop();   // a fast shut-down: sessions ended, then a clean stop
  bool Crash();  // an immediate one: as a power cut or a SIGKILL leaves it

  // postgresql://board@127.0.0.1:PORT/DATABASE, with no password in it.
  [[nodiscard]] std::string Uri(const std::string& database = "board") const;
  // A new empty database the board's role owns; its name, or empty with error() set.
  std::string NewDatabase();
  // The password file that holds the board role's password (mode 0600).
  [[nodiscard]] std::string passfile() const { return (root_ / "pgpass").string(); }
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return root_; }
  // The postmaster's process, from its pid file; -1 when it is not running.
  [[nodiscard]] pid_t postmaster() const;

  // As the cluster's superuser, over the socket: the first column of each
  // row (NULL as "NULL"), or nothing with error() set. Parameters bound.
  std::optional<std::vector<std::string>> Column(const std::string& sql,
                                                 const std::vector<std::string>& parameters = {},
                                                 const std::string& database = "board");
  // The first row's first column as a number; -1 when there is none.
  long Count(const std::string& sql, const std::vector<std::string>& parameters = {},
             const std::string& database = "board");

 private:
  bool Make();
  bool RunAsOwner(const std::vector<std::string>& command, const std::string& what);

  std::filesystem::path root_;
  std::uint16_t port_ = 0;
  uid_t uid_ = 0;  // the cluster's owner
  gid_t gid_ = 0;
  bool made_ = false;
  bool running_ = false;
  int databases_ = 0;
  std::string error_;
};

// The folder of initdb and pg_ctl, from the build.
[[nodiscard]] std::string PostgresBinaries();

}  // namespace korvand::pg_test
