// The names of the files in the scores directory.
#pragma once

#include <filesystem>

namespace korvand::scores {

inline std::filesystem::path TablePath(const std::filesystem::path& directory) {
  return directory / "scores.json";
}

// Beside the table rather than the table itself: the table is replaced by
// rename, and a lock on a file that was renamed over would guard nothing.
inline std::filesystem::path LockPath(const std::filesystem::path& directory) {
  return directory / "scores.lock";
}

}  // namespace korvand::scores
