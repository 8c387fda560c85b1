#include "app/scores/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string Failed(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// A name for a new temporary file beside `file`: six random letters.
std::string TemporaryName(const fs::path& file) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device seed;
  static std::mt19937 random(seed());
  std::string name = file.filename().string() + std::string(kTemporaryMark);
  for (int i = 0; i < 6; ++i)
    name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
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

bool ReplaceFile(int directory, const fs::path& file, std::string_view contents, std::string& why) {
  const std::string name = file.filename().string();
  std::string temporary;
  int fd = -1;
  // O_EXCL never opens what stands there, a link included.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(file);
    fd = openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0600);
    if (fd < 0 && errno != EEXIST)
      break;
  }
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
    unlinkat(directory, temporary.c_str(), 0);
    return false;
  }
  if (renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    why = Failed("cannot replace", file, errno);
    unlinkat(directory, temporary.c_str(), 0);
    return false;
  }
  // A failed fsync of a directory is not worth a lost score: some file
  // systems cannot sync one, and the rename has happened either way.
  (void)fsync(directory);
  return true;
}

void RemoveLeftoverTemporaries(int directory, const fs::path& file) {
  const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
  const int copy = dup(directory);
  DIR* entries = copy < 0 ? nullptr : fdopendir(copy);
  if (entries == nullptr) {
    if (copy >= 0)
      close(copy);
    return;
  }  // The copy shares the descriptor's place in the listing, wherever an
  // earlier listing left it.
  rewinddir(entries);

  while (const dirent* entry = readdir(entries)) {
    // unlinkat removes a link itself, never what it points to.
    if (std::string_view(entry->d_name).starts_with(prefix))
      unlinkat(directory, entry->d_name, 0);
  }
  closedir(entries);
}

}  // namespace korvand::scores
