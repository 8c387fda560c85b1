// The cluster the board's PostgreSQL tests stand on: its own, not root's,
// the board role reached only with the password file, surviving a restart
// and a crash, and gone when the test ends.
#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/postgres/pg_cluster.h"
#include "tests/support/scratch_dir.h"

namespace korvand::pg_test {
namespace {

// A line of /proc/PID/status ("Uid", "State"), its value; empty when gone.
std::string StatusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // A missing file raises no error: the first getline fails and the loop is skipped. The value
  // keeps the tab after the colon, so "State:\tZ (zombie)" yields "\tZ (zombie)"; callers have to
  // allow for it.
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0)
      return line.substr(field.size() + 1);
  return "";
}

// Whether the board's role logs in through the URI with this password file.
std::string LoginError(const std::string& uri, const std::string& passfile) {
  const char* const keys[] = {"dbname", "passfile", "connect_timeout", nullptr};
  const char* const values[] = {uri.c_str(), passfile.c_str(), "30", nullptr};
  // The final 1 lets libpq expand the URI given as dbname; passfile comes after it and so
  // overrides any the URI names. PQconnectdbParams returns an object even when the login fails,
  // and PQfinish must free it then too.
  std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdbParams(keys, values, 1),
                                                          PQfinish);
  // The message belongs to the connection, so it is copied into the returned string before the
  // connection is freed.
  return PQstatus(connection.get()) == CONNECTION_OK ? "" : PQerrorMessage(connection.get());
}

TEST(PostgresCluster, RunsAsAUserOtherThanRootOnItsOwnPort) {
  PostgresCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.error();
  const pid_t postmaster = cluster.postmaster();
  ASSERT_GT(postmaster, 0) << "no postmaster.pid in the cluster's folder";
  const std::string uid = StatusField(postmaster, "Uid");
  ASSERT_FALSE(uid.empty()) << "the postmaster " << postmaster << " is not running";
  // Uid lists four ids, the real one first; stol skips the leading tab and stops after that one.
  EXPECT_NE(std::stol(uid), 0) << "the postmaster runs as root";
  // A failed query becomes an empty list, which fails the comparison instead of reading an absent
  // value.
  EXPECT_EQ(cluster.Column("SHOW port").value_or(std::vector<std::string>{}),
            std::vector<std::string>{std::to_string(cluster.port())});
  const auto directory = cluster.Column("SHOW data_directory");
  ASSERT_TRUE(directory) << cluster.error();
  EXPECT_EQ(directory->front().rfind(cluster.folder().string(), 0), 0u) << directory->front();
  // In "board@host:5432" the first colon after "board@" is also the last one. With
  // "board:secret@host:5432" the text "board@" is not found, the left side is npos, and the two
  // differ.
  EXPECT_EQ(cluster.Uri().find(':', cluster.Uri().find("board@")), cluster.Uri().rfind(':'))
      << "a password in the URI: " << cluster.Uri();
}

TEST(PostgresCluster, TheBoardRoleLogsInOnlyWithItsPasswordFile) {
  PostgresCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.error();
  test_support::ScratchDir dir;
  const std::string wrong = (dir.path() / "wrong").string();
  {
    std::ofstream file(wrong);
    // The fields are host, port, database, user and password. The first four must match the
    // connection, or libpq would send no password and this case would repeat the one before it.
    file << "127.0.0.1:" << cluster.port() << ":board:board:not-the-password\n";
  }
  // libpq ignores a password file that group or others may read.
  std::filesystem::permissions(
      wrong, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  struct Case {
    const char* name;
    std::string passfile;
    bool logs_in;
  };
  for (const Case& c : {Case{"its password file", cluster.passfile(), true},
                        Case{"no password file", (dir.path() / "none").string(), false},
                        Case{"another password", wrong, false}}) {
    SCOPED_TRACE(c.name);
    const std::string error = LoginError(cluster.Uri(), c.passfile);
    // Looking for the word tells a refused login from a server that could not be reached.
    if (c.logs_in)
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find("password"), std::string::npos) << error;
  }
}

TEST(PostgresCluster, KeepsWhatWasCommittedThroughAStopAndACrash) {
  PostgresCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.error();
  ASSERT_TRUE(cluster.Column("CREATE TABLE kept (n INTEGER)")) << cluster.error();
  ASSERT_TRUE(cluster.Column("INSERT INTO kept VALUES ($1)", {"1"})) << cluster.error();
  ASSERT_TRUE(cluster.Stop()) << cluster.error();
  EXPECT_FALSE(cluster.Column("SELECT 1")) << "the cluster answers while stopped";
  EXPECT_NE(LoginError(cluster.Uri(), cluster.passfile()), "");
  ASSERT_TRUE(cluster.Start()) << cluster.error();
  ASSERT_TRUE(cluster.Column("INSERT INTO kept VALUES ($1)", {"2"})) << cluster.error();
  // No Stop comes between the second insert and the crash, so that row has to survive without an
  // orderly shutdown.
  ASSERT_TRUE(cluster.Crash()) << cluster.error();
  EXPECT_FALSE(cluster.Column("SELECT 1")) << "the cluster answers after its crash";
  ASSERT_TRUE(cluster.Start()) << cluster.error();
  // 1 + 2: losing either row would give 2 or 1.
  EXPECT_EQ(cluster.Count("SELECT SUM(n) FROM kept"), 3);
  EXPECT_EQ(LoginError(cluster.Uri(), cluster.passfile()), "");
}

TEST(PostgresCluster, LeavesNothingBehind) {
  std::filesystem::path folder;
  pid_t postmaster = -1;
  {
    PostgresCluster cluster;
    ASSERT_TRUE(cluster.ok()) << cluster.error();
    folder = cluster.folder();
    postmaster = cluster.postmaster();
    // Shows the folder was really filled, so that its absence later means something.
    ASSERT_TRUE(std::filesystem::exists(folder / "data" / "PG_VERSION"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  const std::string state = StatusField(postmaster, "State");
  // A zombie has ended and only waits for its parent to collect it, so it counts as gone.
  EXPECT_TRUE(state.empty() || state.find('Z') != std::string::npos)
      << "the postmaster " << postmaster << " is still " << state;
}

}  // namespace
}  // namespace korvand::pg_test
