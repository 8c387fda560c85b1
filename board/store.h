// Where the board keeps its names, runs and games. One interface, so that
// another database can stand behind it; each call is one transaction, and
// a database that does not answer throws StoreUnavailable, having kept
// nothing of that call.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/clock.h"

namespace korvand::board {

struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Entry {
  std::string id;
  std::string name;
  long score = 0;
  long frames = 0;
  int fps = 10;
  Micros kept_at = 0;
  bool announced = false;
  long rank = 0;    // in the board of its pace and the period asked; 0: not on it
  std::string run;  // empty: no run was given
  int game = 0;     // its number in its run, from 1
};

struct NewGame {
  std::string id;      // random, given by the caller
  std::string digest;  // of its start and keys
  int game = 0;        // its number in the run, from 1
  long score = 0;
  long frames = 0;
  int fps = 10;
  std::string replay;
};

struct Submission {
  std::optional<std::string> run;
  std::string name_shown;
  std::string name_key;
  std::optional<std::string> token_hash;  // of the token the submission carries
  std::string new_token_hash;             // kept if the name is new
  std::vector<NewGame> games;             // the whole run, in order
  Micros kept_at = 0;
  bool announced = false;
  long games_per_name = 100;
};

struct KeepResult {
  enum class Outcome {
    kKept,
    kWrongToken,
    kNothingNew,
    kKeptUnderAnotherRun
  } outcome = Outcome::kKept;
  bool name_is_new = false;
  std::vector<Entry> kept;         // kKept: the games kept now, ranked on the board of all time
  std::vector<std::string> known;  // kNothingNew, kKeptUnderAnotherRun: the ids kept before
};

enum class Period { kAll, kWeek, kDay };

struct BoardQuery {
  Period period = Period::kAll;
  int fps = 10;
  long limit = 10;
  std::optional<std::string> name_key;
  Micros now = 0;
};

struct BoardAnswer {
  std::vector<Entry> entries;
  std::optional<Entry> you;
};

struct NameListing {
  std::string name;
  long games = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // Whether the database answers a query now.
  [[nodiscard]] virtual bool Answers() = 0;

  // The run kept as announced at `at`, or at the database's own clock where
  // it has one; gives the time kept.
  virtual Micros AnnounceRun(const std::string& run, Micros at) = 0;
  // How long ago the run was announced, by the clock that kept the
  // announcement, so that servers whose clocks disagree judge alike;
  // nothing for a run never announced.
  [[nodiscard]] virtual std::optional<Micros> SinceAnnounced(const std::string& run) = 0;

  // The submission's new games kept, or nothing at all.
  [[nodiscard]] virtual KeepResult Keep(const Submission& submission) = 0;

  [[nodiscard]] virtual BoardAnswer Board(const BoardQuery& query) = 0;
  [[nodiscard]] virtual std::optional<Entry> Game(const std::string& id) = 0;
  [[nodiscard]] virtual std::optional<std::string> Replay(const std::string& id) = 0;

  enum class Erased { kErased, kNoSuchName, kWrongToken };
  // Every game of the name removed and the name freed, when the token is its own.
  [[nodiscard]] virtual Erased EraseName(const std::string& name_key,
                                         const std::string& token_hash) = 0;

  // The operator's: no token asked.
  [[nodiscard]] virtual bool Hide(const std::string& id) = 0;
  [[nodiscard]] virtual bool FreeName(const std::string& name_key) = 0;
  [[nodiscard]] virtual std::vector<NameListing> ListNames() = 0;
  // The counts that ranks are summed from made again from the games: after
  // games were written into the database by other means than this store.
  virtual void Recount() = 0;
};

}  // namespace korvand::board
