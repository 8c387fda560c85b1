/*
 * Finds the scores directory from the environment and creates it on demand; ScoresDirectory only
 * builds the path, and MakeDirectory is what touches the disk.
 */
#include "app/scores/scores_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/scores/score_keeper.h"

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

// The rules ignore a relative path: it would depend on where the game was
// started.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty value fails this test as well, so it counts as unset.
  if (value == nullptr || value[0] != '/')
    return std::nullopt;
  return fs::path(value);
}

}  // namespace

std::optional<fs::path> ScoresDirectory() {
  // With XDG_STATE_HOME=state and HOME=/home/u the first is passed over as relative, and the
  // result is /home/u/.local/state/korvand.
  if (std::optional<fs::path> state = AbsoluteFromEnvironment("XDG_STATE_HOME"))
    return *state / "korvand";
  if (std::optional<fs::path> home = AbsoluteFromEnvironment("HOME"))
    return *home / ".local" / "state" / "korvand";
  return std::nullopt;
}

bool MakeDirectory(const fs::path& directory, std::string& why) {
  struct stat status {};
  if (stat(directory.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode))
      return true;
    why = "cannot use " + directory.string() + ": " + std::strerror(ENOTDIR);
    return false;
  }
  // Parents are made first, by recursion that ends at the nearest existing directory. The root is
  // its own parent and a bare relative name has an empty one, so both stop it too.
  fs::path parent = directory.parent_path();
  if (parent != directory && !parent.empty() && !MakeDirectory(parent, why))
    return false;
  // Another game may make it at the same moment.
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot create the directory " + directory.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace korvand::scores
