/*
 * Queues finished games and merges the whole queue into the table file in one locked read, merge
 * and replace. Offer makes a short attempt and Finish a longer one, both through KeepPending,
 * which prepares the directory and takes the lock before MergeUnderLock touches the table. A game
 * leaves the queue when an attempt succeeds or when Finish gives up. failure_ carries the reason
 * from the failed step to the message Finish composes.
 */
#include "app/scores/score_keeper.h"

#include <exception>
#include <utility>

#include "app/scores/atomic_file.h"
#include "app/scores/file_lock.h"
#include "app/scores/private_directory.h"
#include "app/scores/score_table.h"
#include "app/scores/scores_directory.h"
#include "app/scores/scores_document.h"
#include "app/scores/scores_paths.h"
#include "app/scores/table_file.h"

namespace korvand::scores {

namespace fs = std::filesystem;

ScoreKeeper::ScoreKeeper(fs::path directory, LockWaits waits)
    : directory_(std::move(directory)), waits_(waits) {}

void ScoreKeeper::Offer(const KeptGame& game) {
  try {
    // Refused before queuing: the table is written as one document, so a text that cannot be
    // dumped would make every later attempt throw and hold back the other games too.
    if (!IsStorable(game)) {
      ++unstorable_;
      return;
    }
    pending_.push_back(game);
    // The result is ignored because a failed attempt leaves the game in pending_ for the next
    // Offer or for Finish.
    KeepPending(waits_.offer);
  } catch (const std::exception& error) {
    failure_ = error.what();
  }
}

void ScoreKeeper::Finish() {
  try {
    if (KeepPending(waits_.finish) != Attempt::kKept) {
      std::size_t lost = pending_.size();
      messages_.push_back(
          "korvand: " +
          (lost == 1 ? std::string("the score was") : std::to_string(lost) + " scores were") +
          " not kept: " + failure_ + ".");
    }
    if (unstorable_ > 0)
      messages_.push_back("korvand: a game was not kept: its replay is not UTF-8 text.");
  } catch (const std::exception& error) {
    messages_.push_back(std::string("korvand: the score was not kept: ") + error.what() + ".");
  }
  // Cleared whatever happened, so a second Finish does not report the same games again.
  pending_.clear();
  unstorable_ = 0;
}

ScoreKeeper::Attempt ScoreKeeper::KeepPending(std::chrono::milliseconds patience) {
  if (pending_.empty())
    return Attempt::kKept;
  if (!MakeDirectory(directory_, failure_))
    return Attempt::kFailed;
  const std::optional<PrivateDirectory> directory = PrivateDirectory::Open(directory_, failure_);
  if (!directory)
    return Attempt::kFailed;
  // Declared after `directory`, so it is destroyed first, while the descriptor it was given is
  // still open. It stays held until MergeUnderLock has returned.
  FileLock lock(directory->fd(), LockPath(directory_));
  switch (lock.Take(patience)) {
    case FileLock::Outcome::kTaken:
      return MergeUnderLock(directory->fd());
    case FileLock::Outcome::kBusy:
      failure_ = "another game held " + LockPath(directory_).string() + " too long";
      return Attempt::kBusy;
    case FileLock::Outcome::kFailed:
      failure_ = lock.Failure();
      return Attempt::kFailed;
  }
  return Attempt::kFailed;
}

ScoreKeeper::Attempt ScoreKeeper::MergeUnderLock(int directory) {
  fs::path file = TablePath(directory_);
  RemoveLeftoverTemporaries(directory, file);
  TableRead read = ReadTable(directory, file);
  if (read.state == TableRead::State::kUnreadable) {
    failure_ = read.problem;
    return Attempt::kFailed;
  }
  if (read.state == TableRead::State::kDamaged) {
    std::string why;
    // The damaged file must be out of the way before the new table takes its name; if it cannot be
    // moved, nothing is written over it.
    std::optional<fs::path> aside = MoveAside(directory, file, why);
    if (!aside) {
      failure_ = "the scores file " + file.string() + " is damaged (" + read.problem +
                 ") and cannot be set aside: " + why;
      return Attempt::kFailed;
    }
    messages_.push_back("korvand: the scores file " + file.string() + " was damaged (" +
                        read.problem + "); it is kept as " + aside->string() +
                        " and a new table is started.");
  }
  bool changed = read.state != TableRead::State::kRead;
  for (const KeptGame& game : pending_)
    changed = MergeGame(read.table, game) || changed;
  // With ten kept games all above 50, a new 50 changes nothing: no write happens, and the game
  // still counts as dealt with.
  if (changed && !ReplaceFile(directory, file, DocumentText(read.table), failure_))
    return Attempt::kFailed;
  // Reached only once the table is in place; after a failed write the games stay queued and the
  // next attempt reads the file afresh.
  pending_.clear();
  return Attempt::kKept;
}

}  // namespace korvand::scores
