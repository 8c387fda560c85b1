// The hall of fame as the program uses it: games offered as they end,
// merged into the ten best under a lock, written so the table is never
// lost or half written, and the player told afterwards of anything that
// went wrong.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/scores/kept_game.h"

namespace korvand::scores {

// Where the scores file lives: $XDG_STATE_HOME/korvand when that is an
// absolute path, else $HOME/.local/state/korvand; nothing when neither is
// usable.
std::optional<std::filesystem::path> ScoresDirectory();

// How long a game waits for another game's hold on the table: briefly
// right after its game-over screen shows, longer at the program's end.
struct LockWaits {
  std::chrono::milliseconds offer{50};
  std::chrono::milliseconds finish{3000};
};

// Keeps finished games in the table of the ten best in `directory` (made
// when first needed). What a busy lock or a failure holds back is retried
// at Finish. Nothing here throws or prints: what the player should hear of
// it waits in Messages() until the terminal is restored.
class ScoreKeeper {
 public:
  explicit ScoreKeeper(std::filesystem::path directory, LockWaits waits = {});

  // Merges the game (and any still pending) into the table, waiting only
  // briefly for the lock; keeps them pending when it cannot.
  void Offer(const KeptGame& game);
  // Merges every pending game, waiting longer for the lock; what still
  // cannot be kept is dropped with one message.
  void Finish();
  // The lines to print on standard error, each starting "korvand: ".
  std::vector<std::string> Messages() const { return messages_; }

 private:
  enum class Attempt { kKept, kBusy, kFailed };
  Attempt KeepPending(std::chrono::milliseconds patience);
  Attempt MergeUnderLock(int directory);

  std::filesystem::path directory_;
  LockWaits waits_;
  std::vector<KeptGame> pending_;
  int unstorable_ = 0;   // games whose texts JSON cannot hold
  std::string failure_;  // why the last attempt kept nothing
  std::vector<std::string> messages_;
};

// Whether a kept game is what its replay gives; the table cannot know, as
// it sees nothing of the game, so the program says.
using EntryCheck = std::function<bool(const KeptGame&)>;

// Prints the table for --scores on `out`; returns the exit status. A file
// that cannot be read or is damaged is told on standard error. An entry
// that `matches` refuses is marked as not matching its replay.
int PrintScores(const std::filesystem::path& directory, std::FILE* out,
                const EntryCheck& matches = {});

// The kept game at `rank` (1 is the best), or nothing with `error` set to
// a line to print as it is ("korvand: ...").
std::optional<KeptGame> GameOfRank(const std::filesystem::path& directory, int rank,
                                   std::string& error);
// The same game's replay text.
std::optional<std::string> ReplayOfRank(const std::filesystem::path& directory, int rank,
                                        std::string& error);

}  // namespace korvand::scores
