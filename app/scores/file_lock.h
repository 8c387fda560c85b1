// The lock every game holds while it reads, merges and writes the table,
// so that games ending together each merge into what the one before wrote.
// flock() on a lock file beside the table: the system lets it go when its
// holder ends, however it ends, so no stale lock outlives a killed game.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace korvand::scores {

class FileLock {
 public:
  enum class Outcome { kTaken, kBusy, kFailed };

  // The lock file `name` in `directory` (whose descriptor outlives the lock).
  FileLock(int directory, std::filesystem::path file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock, waiting up to `patience` while another holds it.
  // kFailed when the lock file cannot be opened or is no regular file (a
  // link is never followed); Failure() says why.
  Outcome Take(std::chrono::milliseconds patience);
  const std::string& Failure() const { return failure_; }

 private:
  int directory_;
  std::filesystem::path file_;
  int fd_ = -1;
  std::string failure_;
};

}  // namespace korvand::scores
