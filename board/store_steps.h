// What every database's store does the same: the board's queries in their
// order and what is made of their rows, over one transaction a store has
// begun. Each store keeps its own set-up, locks and transaction start, and
// hands these steps a session on its connection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "board/store.h"

namespace korvand::board {

// A query's parameter: a whole number, a text, or NULL.
using Value = std::variant<std::int64_t, std::optional<std::string>>;

// A query's rows, read in turn.
class Rows {
 public:
  virtual ~Rows() = default;
  // To the next row; false after the last.
  [[nodiscard]] virtual bool Next() = 0;
  [[nodiscard]] virtual std::int64_t Int(int column) = 0;
  [[nodiscard]] virtual std::optional<std::string> Text(int column) = 0;
};

// One transaction's queries on one connection; any failure throws
// StoreUnavailable (or the store's own kind of it).
class Session {
 public:
  virtual ~Session() = default;
  // One of the shared queries, its parameters bound in order (?1, ?2...).
  [[nodiscard]] virtual std::unique_ptr<Rows> Select(const char* sql,
                                                     const std::vector<Value>& values) = 0;
  // A write: how many rows it changed.
  virtual long Change(const char* sql, const std::vector<Value>& values) = 0;
};

// The start of the period, in the board's clock; the earliest time for all time.
[[nodiscard]] Micros PeriodStart(Period period, Micros now);

[[nodiscard]] std::optional<Micros> RunAnnouncedAtIn(Session& session, const std::string& run);
// `kept_at` is asked once the submission is found new, for the time its games are kept.
[[nodiscard]] KeepResult KeepIn(Session& session, const Submission& submission,
                                const std::function<Micros()>& kept_at);
[[nodiscard]] BoardAnswer BoardIn(Session& session, const BoardQuery& board, Micros now);
[[nodiscard]] std::optional<Entry> GameIn(Session& session, const std::string& id);
[[nodiscard]] std::optional<std::string> ReplayIn(Session& session, const std::string& id);
[[nodiscard]] Store::Erased EraseNameIn(Session& session, const std::string& name_key,
                                        const std::string& token_hash);
[[nodiscard]] bool HideIn(Session& session, const std::string& id);
[[nodiscard]] bool FreeNameIn(Session& session, const std::string& name_key);
[[nodiscard]] std::vector<NameListing> ListNamesIn(Session& session);
// The counts that ranks are summed from, made again from the games.
void RecountIn(Session& session);

}  // namespace korvand::board
