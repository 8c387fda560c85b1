/*
 * Reads the scores file through a descriptor of its directory, and renames a damaged one to a name
 * beside it. The ReadTable that takes only a path opens the parent directory and hands its
 * descriptor to the other, which does the reading. A result starts as kMissing and changes only
 * where something else was found, so a file that does not exist returns the untouched result.
 * MoveAside does not look at the contents: the caller must have judged the file damaged first.
 */
#include "app/scores/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/scores/private_directory.h"
#include "app/scores/scores_document.h"

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

// Empty when the local time cannot be worked out; MoveAside's numbering still keeps the names
// apart then.
std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%dT%H%M%S", &local);
  return text;
}

}  // namespace

TableRead ReadTable(const fs::path& file) {
  std::string why;
  const std::optional<PrivateDirectory> directory =
      PrivateDirectory::OpenUnchecked(file.parent_path(), why);
  // A directory that does not exist counts as a missing table; one that exists but was not opened
  // is unreadable.
  if (!directory) {
    TableRead result;
    std::error_code ignored;
    if (fs::exists(file.parent_path(), ignored)) {
      result.state = TableRead::State::kUnreadable;
      result.problem = why;
    }
    return result;
  }
  return ReadTable(directory->fd(), file);
}

TableRead ReadTable(int directory, const fs::path& file) {
  TableRead result;
  // O_NONBLOCK: a FIFO in the table's place opens at once, to be refused.
  int fd =
      openat(directory, file.filename().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT)
      return result;
    result.state = TableRead::State::kUnreadable;
    result.problem = "cannot read " + file.string() + ": " + std::strerror(errno);
    return result;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    result.state = TableRead::State::kUnreadable;
    result.problem = "cannot read " + file.string() + ": it is not a regular file";
    return result;
  }
  std::string text;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR)
      continue;
    // The size is tested before the append, so the text can pass the limit by one buffer at most;
    // the test after the loop then tells this stop from the end of the file.
    if (got < 0 || text.size() > kLargestTable)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // Saved before close, which may set errno itself.
  int read_error = got < 0 ? errno : 0;
  close(fd);
  if (read_error != 0) {
    result.state = TableRead::State::kUnreadable;
    result.problem = "cannot read " + file.string() + ": " + std::strerror(read_error);
    return result;
  }
  if (text.size() > kLargestTable) {
    result.state = TableRead::State::kDamaged;
    result.problem = "it is far too large for a table of ten games";
    return result;
  }
  std::optional<ScoreTable> table = ParseDocument(text, result.problem);
  if (!table) {
    result.state = TableRead::State::kDamaged;
    return result;
  }
  result.state = TableRead::State::kRead;
  result.table = std::move(*table);
  return result;
}

std::optional<fs::path> MoveAside(int directory, const fs::path& file, std::string& why) {
  std::string base = file.filename().string() + ".damaged-" + LocalStamp();
  // The first copy has the bare stamp, the next in the same second ends in "-2", and so on to
  // "-99". Only a taken name moves on to the next number; a failed rename ends the search.
  for (int copy = 1; copy < 100; ++copy) {
    std::string aside = copy == 1 ? base : base + "-" + std::to_string(copy);
    if (faccessat(directory, aside.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
      continue;
    if (renameat(directory, file.filename().c_str(), directory, aside.c_str()) == 0)
      return file.parent_path() / aside;
    why = "cannot rename " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  why = "too many damaged tables are kept beside " + file.string();
  return std::nullopt;
}

}  // namespace korvand::scores
