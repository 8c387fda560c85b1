// Where the scores live: the player's state directory as the XDG base
// directory rules place it, made private when it is made.
#pragma once

#include <filesystem>
#include <string>

namespace korvand::scores {

// Creates `directory` and each missing parent with mode 0700; false with
// `why` set when one cannot be made.
bool MakeDirectory(const std::filesystem::path& directory, std::string& why);

}  // namespace korvand::scores
