/*
 * Check settles, once at start, the real target, the mode and whether a file stood there, and
 * Replace works from those stored results without looking at the path again. Replace fills a
 * temporary file in the target's own directory, closes it and only then renames it over the
 * target, so a failure before the rename leaves the old content in place. Check's error is a whole
 * line to print, Replace's just the reason.
 */
#include "app/record_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/scores/atomic_file.h"

namespace korvand::app {

namespace fs = std::filesystem;

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode))
    return "a directory";
  if (S_ISFIFO(mode))
    return "a pipe or FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  if (S_ISSOCK(mode))
    return "a socket";
  return "not a regular file";
}

std::string CannotRecord(const std::string& given, const std::string& why) {
  return "korvand: cannot record in " + given + ": " + why;
}

// Where a symlink points, read once: the file beside its target is the one
// replaced, so the link stays a link.
std::optional<fs::path> LinkTarget(const fs::path& link) {
  char text[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink(link.c_str(), text, sizeof text - 1);
  if (length < 0)
    return std::nullopt;
  const fs::path target(std::string(text, static_cast<std::size_t>(length)));
  // A relative target counts from the link's own directory: runs/last pointing to a.txt gives
  // runs/a.txt.
  return target.is_absolute() ? target : link.parent_path() / target;
}

// Best effort: the rename has already happened when this is called, so a failure here is not
// reported.
void SyncDirectory(const fs::path& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

std::optional<RecordFile> RecordFile::Check(const std::string& given, std::string& error) {
  fs::path target = given;
  bool existed = false;
  mode_t mode = 0;
  struct stat status {};
  // stat, never open: a FIFO named here would block the open.
  if (stat(given.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      error = CannotRecord(given, std::string("it is ") + KindOf(status.st_mode) +
                                      ", and a replay is written only to a regular file");
      return std::nullopt;
    }
    existed = true;
    mode = status.st_mode & 07777;
    char resolved[PATH_MAX];
    if (realpath(given.c_str(), resolved) != nullptr)
      target = resolved;
  } else if (errno != ENOENT) {
    error = CannotRecord(given, std::strerror(errno));
    return std::nullopt;
  } else {
    // stat follows links, so ENOENT also comes from a link whose target does not exist yet; lstat
    // sees the link itself.
    struct stat link {};
    if (lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (std::optional<fs::path> pointed = LinkTarget(given))
        target = *pointed;
    }
    // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives mode
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // A bare name such as run.txt has an empty parent path, which stands for the current directory.
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  struct stat place {};
  if (stat(directory.c_str(), &place) != 0 || !S_ISDIR(place.st_mode)) {
    error = CannotRecord(given, "its directory " + directory.string() + " is missing");
    return std::nullopt;
  }
  // The file is replaced by a rename, so its directory must take new files.
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    error = CannotRecord(given, "its directory " + directory.string() + " cannot be written (" +
                                    std::strerror(errno) + ")");
    return std::nullopt;
  }
  return RecordFile(given, target, mode, existed);
}

bool RecordFile::Replace(std::string_view text, std::string& why) const {
  std::string temporary = target_.string() + ".tmp-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // An existing file keeps its mode; mkostemp makes its file private.
  bool written = fchmod(fd, mode_) == 0;
  if (!written)
    why = std::strerror(errno);
  written = written && scores::WriteAndSync(fd, text, why);
  // close() may report a write the file system deferred (NFS does).
  if (close(fd) != 0 && written) {
    // close runs even after a failed write, but its error is told only when nothing failed
    // earlier.
    written = false;
    why = std::strerror(errno);
  }
  if (written && rename(temporary.c_str(), target_.c_str()) != 0) {
    written = false;
    why = std::strerror(errno);
  }
  if (!written) {
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
  return true;
}

}  // namespace korvand::app
