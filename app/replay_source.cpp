#include "app/replay_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "app/run/replay_text.h"
#include "app/scores/score_keeper.h"
#include "app/scores/visible_text.h"

namespace korvand::app {

namespace {

std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "korvand: cannot read " + path + " (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "korvand: cannot read " + path + " (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  return text.str();
}

}  // namespace

std::optional<platform::Replay> LoadReplay(const std::string& source, std::string& error) {
  std::optional<std::string> text;
  std::string name = source;
  int rank = 0;
  if (IsRank(source, rank)) {
    const auto directory = scores::ScoresDirectory();
    if (!directory) {
      error = "korvand: no scores are kept here: neither XDG_STATE_HOME nor HOME is usable";
      return std::nullopt;
    }
    text = scores::ReplayOfRank(*directory, rank, error);
    name = "the replay of rank " + source;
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
