/*
 * Opens a directory and hands its descriptor to an object that closes it when destroyed. The
 * checked way in tests owner, mode and entries in turn, cheapest first, and stops at the first
 * failure; the unchecked way does only the open. The tests go through the open descriptor rather
 * than the path, so they judge the same directory that callers later use through fd().
 */
#include "app/scores/private_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

// The first entry that is not a regular file (a link, a FIFO, a
// directory), or "" when there is none.
std::string EntryNotRegular(int directory, std::string& why) {
  const int copy = dup(directory);
  // closedir() closes the descriptor given to fdopendir(), so the listing gets a duplicate and the
  // caller's stays open.
  DIR* entries = copy < 0 ? nullptr : fdopendir(copy);
  if (entries == nullptr) {
    if (copy >= 0)
      close(copy);
    why = std::strerror(errno);
    return "";
  }  // The copy shares the descriptor's place in the listing, wherever an
  // earlier listing left it.
  rewinddir(entries);

  std::string found;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat status {};
    // Without AT_SYMLINK_NOFOLLOW a link to a regular file would pass as one.
    if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(status.st_mode)) {
      found = name;
      break;
    }
  }
  closedir(entries);
  return found;
}

}  // namespace

std::optional<PrivateDirectory> PrivateDirectory::OpenUnchecked(const fs::path& directory,
                                                                std::string& why) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open " + directory.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return PrivateDirectory(fd, directory);
}

std::optional<PrivateDirectory> PrivateDirectory::Open(const fs::path& directory, std::string& why,
                                                       bool* missing) {
  if (missing != nullptr)
    *missing = false;
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (missing != nullptr)
      *missing = errno == ENOENT;
    why = "cannot open " + directory.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // From here the object owns the descriptor, so each early return below closes it.
  PrivateDirectory opened(fd, directory);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    why = "cannot use " + directory.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (status.st_uid != geteuid()) {
    why = directory.string() + " belongs to another user";
    return std::nullopt;
  }
  // Mode 0755 passes; 0775 has the group write bit and is refused.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    why = directory.string() + " may be written by other users (chmod go-w makes it private)";
    return std::nullopt;
  }
  std::string problem;
  const std::string odd = EntryNotRegular(fd, problem);
  // An empty name means either no odd entry or a failed listing; only `problem` tells them apart.
  if (!problem.empty()) {
    why = "cannot list " + directory.string() + ": " + problem;
    return std::nullopt;
  }
  if (!odd.empty()) {
    why = (directory / odd).string() + " is not a regular file";
    return std::nullopt;
  }
  return opened;
}

PrivateDirectory::~PrivateDirectory() {
  if (fd_ >= 0)
    close(fd_);
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

}  // namespace korvand::scores
