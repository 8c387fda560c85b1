// A fresh board for one test: its own folder, SQLite file and process, and
// a look into the file itself to see what was kept.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/board/board_process.h"
#include "tests/board/http_client.h"
#include "tests/support/scratch_dir.h"

namespace korvand::board_test {

// Reads the board's file directly, as an operator would.
class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    sqlite3_busy_timeout(db_, 10'000);
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
  }
  long Count(const std::string& sql) {
    const auto values = Column(sql);
    return values.empty() ? -1 : std::stol(values[0]);
  }

 private:
  sqlite3* db_ = nullptr;
};

#ifdef KORVAND_BOARD_ON_POSTGRES
}  // namespace korvand::board_test
// The same tests on a PostgreSQL database of their own.
#include "tests/postgres/pg_board_fixture.h"
namespace korvand::board_test {
#else
class FreshBoard {
 public:
  explicit FreshBoard(std::vector<std::string> arguments = {})
      : process_((dir_.path() / "board.sqlite").string(), std::move(arguments)) {}

  // Starts the board; a test ASSERTs on it.
  ::testing::AssertionResult Start() {
    if (process_.Start())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << process_.error();
  }
  std::uint16_t port() const { return process_.port(); }
  BoardProcess& process() { return process_; }
  std::string database() const { return (dir_.path() / "board.sqlite").string(); }
  const std::filesystem::path& folder() const { return dir_.path(); }
  long Count(const std::string& sql) { return Database(database()).Count(sql); }

 private:
  test_support::ScratchDir dir_;
  BoardProcess process_;
};
#endif

}  // namespace korvand::board_test
