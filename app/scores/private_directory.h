// The scores directory as the keeper and the readers use it: opened once
// (a symlink to it is followed, as dotfile set-ups make), checked to be the
// player's own and writable by nobody else, and every file in it reached
// relative to that descriptor without following a link. Fault kept away: a
// link planted in a shared state directory making a game played as another
// user create or overwrite a file where the planter chose.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvand::scores {

class PrivateDirectory {
 public:
  // The directory, or nothing with `why` set: it cannot be opened, it is
  // another user's, group or others may write it, or an entry in it is not
  // a regular file. `missing` is set when it does not exist.
  static std::optional<PrivateDirectory> Open(const std::filesystem::path& directory,
                                              std::string& why, bool* missing = nullptr);
  // The directory as it stands, unchecked: for a file the caller names.
  static std::optional<PrivateDirectory> OpenUnchecked(const std::filesystem::path& directory,
                                                       std::string& why);

  ~PrivateDirectory();
  PrivateDirectory(PrivateDirectory&& other) noexcept;
  PrivateDirectory& operator=(PrivateDirectory&&) = delete;
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  PrivateDirectory(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::filesystem::path path_;
};

}  // namespace korvand::scores
