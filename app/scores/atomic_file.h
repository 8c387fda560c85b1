// A file replaced whole or not at all: the new text goes to a temporary
// file beside it, reaches the disk, and only then takes the file's name,
// so a reader, a signal or a power cut finds the old text or the new one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvand::scores {

// Writes all of `data` to `fd` and waits until it is on the disk; false
// with `why` set (a full disk, an I/O error) otherwise.
bool WriteAndSync(int fd, std::string_view data, std::string& why);

// Replaces `file`, in the directory open as `directory`, with `contents`
// (mode 0600); no link is followed. On failure `file` is as it was, no
// temporary file is left, and `why` says what failed.
bool ReplaceFile(int directory, const std::filesystem::path& file, std::string_view contents,
                 std::string& why);

// Removes the temporary files of writers that were killed before their
// rename. Only safe while holding the lock every writer takes.
void RemoveLeftoverTemporaries(int directory, const std::filesystem::path& file);

}  // namespace korvand::scores
