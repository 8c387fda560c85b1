/*
 * Finds the settings file, reads it whole and turns its lines into a board and a name.
 * ReadBoardSettings gives empty settings where there is no path or no file, and otherwise hands
 * the text to ParseBoardSettings, which stops at the first wrong line. Both values come back as
 * plain text; their form is not checked here.
 */
#include "app/board/board_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvand::board_client {

namespace {

constexpr std::uintmax_t kLargestSettings = 64 * 1024;

// '\r' is trimmed too, since std::getline leaves it on lines that end in CRLF.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::filesystem::path> SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value is passed over, and HOME is tried next.
  if (config != nullptr && config[0] == '/')
    return std::filesystem::path(config) / "korvand" / "korvand.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".config" / "korvand" / "korvand.conf";
  return std::nullopt;
}

}  // namespace

std::optional<BoardSettings> ParseBoardSettings(const std::string& text, const std::string& file,
                                                std::string& why) {
  BoardSettings settings;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string content = Trimmed(line);
    // '#' opens a comment only at the start of a line; after a value it is part of the value.
    if (content.empty() || content.starts_with('#'))
      continue;
    const std::size_t equals = content.find('=');
    const std::string key = Trimmed(content.substr(0, equals));
    const std::string value =
        equals == std::string::npos ? "" : Trimmed(content.substr(equals + 1));
    const std::string where = file + " line " + std::to_string(number) + ": ";
    if (equals == std::string::npos || value.empty()) {
      why = where + "a setting is 'board = URL' or 'name = NAME'";
      return std::nullopt;
    }
    if (key == "board") {
      // A later line for the same key replaces the earlier one.
      settings.board = value;
    } else if (key == "name") {
      settings.name = value;
    } else if (key == "token") {
      why = where + "a token is never kept here: korvand keeps it in its state directory";
      return std::nullopt;
    } else {
      why = where + "no setting is called '" + key + "' (there are board and name)";
      return std::nullopt;
    }
  }
  return settings;
}

std::optional<BoardSettings> ReadBoardSettings(std::string& why) {
  const std::optional<std::filesystem::path> path = SettingsPath();
  if (!path)
    return BoardSettings{};
  std::error_code error;
  if (!std::filesystem::exists(*path, error))
    return BoardSettings{};
  const std::uintmax_t size = std::filesystem::file_size(*path, error);
  if (error || size > kLargestSettings) {
    why = path->string() + (error ? ": " + error.message() : " is larger than 64 KiB");
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened leaves `in` failed without eof. An empty file sets the fail bit
  // on `text` alone, so it passes and gives empty settings.
  if (!in && !in.eof()) {
    why = path->string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return ParseBoardSettings(text.str(), path->string(), why);
}

}  // namespace korvand::board_client
