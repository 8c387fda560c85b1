#include "app/scores/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string Failed(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// A failed fsync of a directory is not worth a lost score: some file
// systems cannot sync one, and the rename has happened either way.
void SyncDirectory(const fs::path& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

bool WriteAndSync(int fd, std::string_view data, std::string& why) {
  while (!data.empty()) {
    ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      why = std::strerror(written < 0 ? errno : ENOSPC);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  // A full disk or an I/O error may show only here, when the pages reach it.
  while (fsync(fd) != 0) {
    if (errno != EINTR) {
      why = std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool ReplaceFile(const fs::path& file, std::string_view contents, std::string& why) {
  std::string temporary = file.string() + std::string(kTemporaryMark) + "XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    why = Failed("cannot create a file in", file.parent_path(), errno);
    return false;
  }
  std::string problem;
  bool written = WriteAndSync(fd, contents, problem);
  // close() may report a write the file system deferred (NFS does).
  if (close(fd) != 0 && written) {
    written = false;
    problem = std::strerror(errno);
  }
  if (!written) {
    why = "cannot write " + file.parent_path().string() + ": " + problem;
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    why = Failed("cannot replace", file, errno);
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(file.parent_path());
  return true;
}

void RemoveLeftoverTemporaries(const fs::path& file) {
  std::string prefix = file.filename().string() + std::string(kTemporaryMark);
  std::error_code error;
  std::error_code ignored;
  for (fs::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with(prefix))
      fs::remove(entry->path(), ignored);
  }
}

}  // namespace korvand::scores
