/*
 * Turns the --replay argument into a checked replay by trying its meanings in a fixed order: a
 * rank, then a link, then a file path. A rank and a file both yield text that goes through
 * ReadReplayText, while a link is read into a replay directly. Problems found in the replay itself
 * pass through VisibleText before they reach the error line.
 */
#include "app/replay_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/link/replay_link.h"
#include "app/options.h"
#include "app/run/replay_text.h"
#include "app/scores/score_keeper.h"
#include "app/scores/visible_text.h"
#include "platform/replay_limits.h"

namespace korvand::app {

namespace {

// The file whole, read no further than a replay may go, so that a device
// or a file of zeros is refused after a few megabytes, not after all memory.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "korvand: cannot read " + path + " (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // Opening a directory for reading succeeds, so it is told apart here to give a clearer message
  // than the failed read would.
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    error = "korvand: " + path + " is a directory, not a replay file";
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  ssize_t got = 0;
  // The size is tested before each read, so the text may pass kLargestReplay by up to one buffer,
  // which leaves it visibly too long.
  while (text.size() <= platform::kLargestReplay && (got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // errno is saved before close, which may change it.
  const int read_error = got < 0 ? errno : 0;
  close(fd);
  if (read_error != 0) {
    error = "korvand: cannot read " + path + " (" + std::strerror(read_error) + ")";
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<platform::Replay> LoadReplay(const std::string& source, std::string& error,
                                           std::optional<scores::KeptGame>* entry) {
  std::optional<std::string> text;
  std::string name = source;
  int rank = 0;
  // Digits alone are always a rank: a file named 12 has to be given as ./12.
  if (IsRank(source, rank)) {
    const auto directory = scores::ScoresDirectory();
    if (!directory) {
      error = "korvand: no scores are kept here: neither XDG_STATE_HOME nor HOME is usable";
      return std::nullopt;
    }
    std::optional<scores::KeptGame> kept = scores::GameOfRank(*directory, rank, error);
    if (kept)
      text = kept->replay;
    // Moved only after the text has been taken from it; without a kept game the caller's entry
    // becomes empty.
    if (entry != nullptr)
      *entry = std::move(kept);
    name = "the replay of rank " + source;
  } else if (link::IsReplayLink(source)) {
    link::LinkReading read = link::ReadReplayLink(source);
    if (!read.replay)
      error = "korvand: " + scores::VisibleText(read.problem);
    return std::move(read.replay);
  } else {
    text = ReadFile(source, error);
  }
  if (!text)
    return std::nullopt;
  run::ReplayText read = run::ReadReplayText(*text, name);
  // The problem quotes the file's own words, which may be anything.
  if (!read.replay)
    error = "korvand: " + scores::VisibleText(read.problem);
  return std::move(read.replay);
}

}  // namespace korvand::app
