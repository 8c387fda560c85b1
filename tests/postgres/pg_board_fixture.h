// A fresh board for one test on PostgreSQL: a database of its own on the
// test program's cluster, and the real server on it. The same face as the
// board's SQLite fixture, so that the same tests run on either.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board/board_process.h"
#include "tests/postgres/pg_cluster.h"

namespace korvand::board_test {

// The test program's cluster, made at first use and removed at its end;
// PGPASSFILE set to its password file, for every server the tests start.
pg_test::PostgresCluster& SharedCluster();

class FreshBoard {
 public:
  explicit FreshBoard(std::vector<std::string> arguments = {})
      : name_(SharedCluster().NewDatabase()),
        process_(SharedCluster().Uri(name_), std::move(arguments)) {}

  ::testing::AssertionResult Start() {
    if (name_.empty())
      return ::testing::AssertionFailure() << SharedCluster().error();
    if (process_.Start())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << process_.error();
  }
  std::uint16_t port() const { return process_.port(); }
  BoardProcess& process() { return process_; }
  // The URI a second server on the same database is given.
  std::string database() const { return SharedCluster().Uri(name_); }
  const std::string& name() const { return name_; }
  long Count(const std::string& sql) { return SharedCluster().Count(sql, {}, name_); }

 private:
  std::string name_;
  BoardProcess process_;
};

}  // namespace korvand::board_test
