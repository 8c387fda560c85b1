/*
 * Reads the scores file into a TableRead and renames a damaged one out of the way. ReadTable keeps
 * apart a file that is absent, one the system will not read and one whose contents are wrong,
 * because callers treat each differently: only the last may be moved. MoveAside relies on its
 * caller holding the scores lock, as it looks for a free name and renames in two steps.
 */
#include "app/scores/table_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/scores/scores_document.h"

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

// Ten games with their replays fill kilobytes, a few megabytes at most;
// far more than this is no table.
constexpr std::size_t kLargestTable = 64u << 20;

// Goes into a file name, so the time has no colons: 20:05:09 becomes T200509.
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
  TableRead result;
  // O_NONBLOCK: a pipe put in the table's place reads as empty, not forever.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // An absent file is no failure, so the result goes back just as it was constructed.
    if (errno == ENOENT)
      return result;
    result.state = TableRead::State::kUnreadable;
    result.problem = "cannot read " + file.string() + ": " + std::strerror(errno);
    return result;
  }
  std::string text;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR)
      continue;
    // The size is tested before appending, so `text` can pass the limit by at most one buffer.
    // That exit leaves `got` positive, and the size test further down tells it from a read error.
    if (got < 0 || text.size() > kLargestTable)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // Saved now, because close() may change errno.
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

std::optional<fs::path> MoveAside(const fs::path& file, std::string& why) {
  std::string base = file.string() + ".damaged-" + LocalStamp();
  // The plain name is tried first, then endings -2 to -99.
  for (int copy = 1; copy < 100; ++copy) {
    fs::path aside = copy == 1 ? base : base + "-" + std::to_string(copy);
    // rename() would silently replace a damaged table kept earlier in the same second.
    if (access(aside.c_str(), F_OK) == 0)
      continue;
    if (rename(file.c_str(), aside.c_str()) == 0)
      return aside;
    why = "cannot rename " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  why = "too many damaged tables are kept beside " + file.string();
  return std::nullopt;
}

}  // namespace korvand::scores
