/*
 * Keeps unsent runs and board tokens as JSON files in one directory, held open so that files are
 * reached through its descriptor. A saved run is written first and the limits are applied after
 * it, and reading the runs back skips files that lack what a send needs. Run names begin with
 * their time, so sorting by name is sorting by age, and both the dropping and the listing of runs
 * rely on that. The tokens share one file, an object of boards that each hold folded names, which
 * is read and replaced as a whole.
 */
#include "app/board/board_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "app/scores/atomic_file.h"
#include "app/scores/score_keeper.h"
#include "app/scores/scores_directory.h"

namespace korvand::board_client {

namespace {

constexpr char kTokens[] = "tokens.json";
constexpr std::size_t kLargestFile = 4 * 1024 * 1024;

// Decides what may be listed, dropped or removed as a run. The token file does not match, and the
// test for '/' keeps a name from reaching outside the directory.
bool IsRunFile(const std::string& name) {
  return name.starts_with("run-") && name.ends_with(".json") &&
         name.find('/') == std::string::npos && name.find(".tmp-") == std::string::npos;
}

// A file of the directory, never through a link, at most kLargestFile bytes.
std::optional<std::string> ReadAt(int directory, const std::string& name) {
  // O_NOFOLLOW makes the open fail when the name itself is a symbolic link.
  const int fd = openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  struct stat status {};
  // The check is made on the open descriptor, so it speaks of the very file that is then read.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::size_t>(status.st_size) <= kLargestFile) {
    char buffer[65536];
    ssize_t got = 0;
    // The file may grow after fstat, so the size is counted again here. The loop ends with `got`
    // at 0 only at the end of the file; a read error or too much text gives nothing.
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kLargestFile)
      text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    if (got == 0 && text.size() <= kLargestFile)
      return text;
    return std::nullopt;
  }
  close(fd);
  return std::nullopt;
}

nlohmann::json Tokens(int directory) {
  const std::optional<std::string> text = ReadAt(directory, kTokens);
  if (!text)
    return nlohmann::json::object();
  // The last argument makes a parse error return a discarded value instead of throwing. That is
  // not an object, so damaged text counts as no tokens.
  nlohmann::json tokens = nlohmann::json::parse(*text, nullptr, false);
  return tokens.is_object() ? tokens : nlohmann::json::object();
}

// Makes "Ann" and "ANN" share one token at a board. The cast matters because tolower is undefined
// for negative values other than EOF.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

// Allows 1 to 128 characters; AnnounceRun holds the run ids a board gives to the same rule.
bool IsTokenText(const std::string& token) {
  return !token.empty() && token.size() <= 128 &&
         std::all_of(token.begin(), token.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
         });
}

std::optional<BoardStore> BoardStore::Open(std::string& why) {
  const std::optional<std::filesystem::path> scores = scores::ScoresDirectory();
  if (!scores) {
    why = "neither XDG_STATE_HOME nor HOME is usable";
    return std::nullopt;
  }
  // Beside the scores' directory, whose check admits only its own files.
  const std::filesystem::path directory = scores->parent_path() / "korvand-boards";
  if (!scores::MakeDirectory(directory, why))
    return std::nullopt;
  std::optional<scores::PrivateDirectory> opened = scores::PrivateDirectory::Open(directory, why);
  if (!opened)
    return std::nullopt;
  return BoardStore(std::move(*opened));
}

std::string BoardStore::NewRunFile() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::random_device random;
  char name[64];
  // Zero padding to 17 digits makes the order of the text the order of the numbers:
  // 1700000000000000 has 16 digits and gets one leading zero. The random part separates runs begun
  // in the same microsecond.
  std::snprintf(name, sizeof name, "run-%017lld-%08x.json", static_cast<long long>(micros),
                static_cast<unsigned>(random()));
  return name;
}

std::vector<std::string> BoardStore::RunFiles() const {
  std::vector<std::string> files;
  // closedir also closes the descriptor it was given, so a copy is used and directory_ keeps its
  // own.
  const int fd = dup(directory_.fd());
  DIR* entries = fd >= 0 ? fdopendir(fd) : nullptr;
  if (entries == nullptr) {
    // When fdopendir fails it has not taken the copy over, so it is closed here.
    if (fd >= 0)
      close(fd);
    return files;
  }
  // The copy shares the directory's reading position with every other.
  rewinddir(entries);
  while (const dirent* entry = readdir(entries)) {
    if (IsRunFile(entry->d_name))
      files.emplace_back(entry->d_name);
  }
  closedir(entries);
  std::sort(files.begin(), files.end());  // the names begin with the time they were made
  return files;
}

bool BoardStore::Save(const PendingRun& run, std::string& why, std::vector<std::string>& told) {
  // An empty id is written as null, which Pending reads back as empty.
  const nlohmann::json document = {
      {"board", run.board},
      {"name", run.name},
      {"run", run.run.empty() ? nlohmann::json() : nlohmann::json(run.run)},
      {"replay", run.replay}};
  if (!scores::ReplaceFile(directory_.fd(), run.file, document.dump(), why))
    return false;
  // The run just written is in this list and counts towards both limits.
  std::vector<std::string> files = RunFiles();
  std::vector<std::size_t> sizes;
  std::size_t total = 0;
  for (const std::string& file : files) {
    struct stat status {};
    const std::size_t size =
        fstatat(directory_.fd(), file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
            ? static_cast<std::size_t>(status.st_size)
            : 0;
    sizes.push_back(size);
    total += size;
  }
  std::size_t count = files.size();
  // Goes from the oldest on and stops as soon as both limits hold: with 101 small runs one is
  // dropped, and count is then 100. The run just saved is skipped, so it stays even if it alone is
  // over the byte limit.
  for (std::size_t i = 0;
       i < files.size() && (count > kMostPendingRuns || total > kMostPendingBytes); ++i) {
    if (files[i] == run.file)
      continue;
    Remove(files[i]);
    --count;
    total -= sizes[i];
    told.push_back("korvand: the oldest run waiting to be sent to a board was dropped: at most " +
                   std::to_string(kMostPendingRuns) + " runs or 10 MiB wait");
  }
  return true;
}

std::vector<PendingRun> BoardStore::Pending(std::vector<std::string>& told) const {
  std::vector<PendingRun> runs;
  for (const std::string& file : RunFiles()) {
    const std::optional<std::string> text = ReadAt(directory_.fd(), file);
    // An unreadable file becomes null and a malformed one a discarded value; either way each field
    // below is empty and the file is reported.
    const nlohmann::json document =
        text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const auto text_of = [&](const char* key) {
      return document.is_object() && document.contains(key) && document[key].is_string()
                 ? document[key].get<std::string>()
                 : std::string();
    };
    PendingRun run{.file = file,
                   .board = text_of("board"),
                   .name = text_of("name"),
                   .run = text_of("run"),
                   .replay = text_of("replay")};
    // `run` may be empty, since the announcement may have failed; the other three are needed to
    // send.
    if (run.board.empty() || run.name.empty() || run.replay.empty()) {
      told.push_back("korvand: " + (directory_.path() / file).string() +
                     " is not a run waiting for a board; it is left as it is");
      continue;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

void BoardStore::Remove(const std::string& file) {
  if (IsRunFile(file))
    unlinkat(directory_.fd(), file.c_str(), 0);
}

std::string BoardStore::Token(const std::string& board, const std::string& name) const {
  const nlohmann::json tokens = Tokens(directory_.fd());
  const std::string folded = Folded(name);
  // On a const json, operator[] with an absent key is undefined, so each contains must come before
  // the lookup it guards.
  if (!tokens.contains(board) || !tokens[board].is_object() || !tokens[board].contains(folded) ||
      !tokens[board][folded].is_string())
    return "";
  const std::string token = tokens[board][folded].get<std::string>();
  // The file may have been changed since the token was kept, so its form is checked again.
  return IsTokenText(token) ? token : "";
}

bool BoardStore::KeepToken(const std::string& board, const std::string& name,
                           const std::string& token, std::string& why) {
  nlohmann::json tokens = Tokens(directory_.fd());
  // Indexing a value such as a number or string by key would throw, so an entry of the wrong type
  // is replaced. Other boards and names keep their tokens.
  if (!tokens.contains(board) || !tokens[board].is_object())
    tokens[board] = nlohmann::json::object();
  tokens[board][Folded(name)] = token;
  return scores::ReplaceFile(directory_.fd(), kTokens, tokens.dump(), why);
}

}  // namespace korvand::board_client
