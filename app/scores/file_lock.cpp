#include "app/scores/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace korvand::scores {

FileLock::FileLock(int directory, std::filesystem::path file)
    : directory_(directory), file_(std::move(file)) {}

FileLock::~FileLock() {
  if (fd_ >= 0)
    close(fd_);
}

FileLock::Outcome FileLock::Take(std::chrono::milliseconds patience) {
  if (fd_ < 0) {
    // O_NONBLOCK: a FIFO in the lock's place opens at once, to be refused.
    fd_ = openat(directory_, file_.filename().c_str(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      failure_ = "cannot open " + file_.string() + ": " + std::strerror(errno);
      return Outcome::kFailed;
    }
    struct stat status {};
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      failure_ = file_.string() + " is not a regular file";
      close(fd_);
      fd_ = -1;
      return Outcome::kFailed;
    }
  }
  // flock() cannot wait for a limited time; a holder keeps the lock for a
  // few milliseconds, so tries a little further apart each time do.
  auto deadline = std::chrono::steady_clock::now() + patience;
  std::chrono::milliseconds pause{1};
  while (true) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0)
      return Outcome::kTaken;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      failure_ = "cannot lock " + file_.string() + ": " + std::strerror(errno);
      return Outcome::kFailed;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return Outcome::kBusy;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{16});
  }
}

}  // namespace korvand::scores
