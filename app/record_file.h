// The --record file: checked at start without being touched, and replaced
// whole after each game (a temporary file beside it, flushed, renamed, the
// directory flushed), so that at every moment it holds the last complete
// run or the one before it. Only what cannot block is done to the target:
// it is looked at (stat), never opened, so a FIFO or a device named there
// cannot hold the program up, and a symlink is resolved once, at start.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvand::app {

class RecordFile {
 public:
  // The target as given on the command line, or nothing with `error` set to
  // the one line to print ("korvand: ..."): a target that is not a regular
  // file (a pipe, a FIFO, a device, a directory), or one whose directory
  // cannot take the new file.
  static std::optional<RecordFile> Check(const std::string& given, std::string& error);

  // Puts `text` in the file's place; false with `why` set, the file as it was.
  bool Replace(std::string_view text, std::string& why) const;

  const std::string& name() const { return given_; }  // as the player gave it
  bool existed() const { return existed_; }           // a file stood there at start

 private:
  RecordFile(std::string given, std::filesystem::path target, mode_t mode, bool existed)
      : given_(std::move(given)), target_(std::move(target)), mode_(mode), existed_(existed) {}

  std::string given_;
  std::filesystem::path target_;  // the file itself, any symlink resolved
  mode_t mode_;                   // the existing file's, or what a new file gets
  bool existed_;
};

}  // namespace korvand::app
