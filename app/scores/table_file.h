// The scores file on disk: read whole, and set aside when damaged. Writers
// replace it only through ReplaceFile, so a reader needs no lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/scores/score_table.h"

namespace korvand::scores {

struct TableRead {
  enum class State { kRead, kMissing, kDamaged, kUnreadable };
  State state = State::kMissing;
  ScoreTable table;     // kRead only
  std::string problem;  // kDamaged: what is wrong with it; kUnreadable: why it cannot be read
};

// `file` in the directory open as `directory`: a link is never followed, and
// anything but a regular file is unreadable (a FIFO is never waited for).
TableRead ReadTable(int directory, const std::filesystem::path& file);
// The same, `file`'s directory opened for it.
TableRead ReadTable(const std::filesystem::path& file);

// Renames a damaged file to a name of its own with the local date and time
// ("scores.json.damaged-2026-12-24T153000"), never over another; the new
// path, or nothing with `why` set.
std::optional<std::filesystem::path> MoveAside(int directory, const std::filesystem::path& file,
                                               std::string& why);

}  // namespace korvand::scores
