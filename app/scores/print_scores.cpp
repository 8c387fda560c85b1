// What --scores and --replay N read: the table as it stands, with no lock,
// since writers only ever rename a whole new table into place.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "app/scores/private_directory.h"
#include "app/scores/score_keeper.h"
#include "app/scores/scores_paths.h"
#include "app/scores/table_file.h"
#include "app/scores/visible_text.h"

namespace korvand::scores {

namespace fs = std::filesystem;

namespace {

// The table, or nothing with `error` set to the line that says why.
std::optional<ScoreTable> TableToShow(const fs::path& directory, std::string& error) {
  fs::path file = TablePath(directory);
  // The directory is held to what the keeper holds it to, so that nothing
  // a link or another user put there is read as the table.
  bool missing = false;
  std::string why;
  const std::optional<PrivateDirectory> opened = PrivateDirectory::Open(directory, why, &missing);
  if (!opened) {
    if (missing)
      return ScoreTable{};
    error = "korvand: the scores are not read: " + why + ".";
    return std::nullopt;
  }
  TableRead read = ReadTable(opened->fd(), file);
  switch (read.state) {
    case TableRead::State::kRead:
      return std::move(read.table);
    case TableRead::State::kMissing:
      return ScoreTable{};
    case TableRead::State::kDamaged:
      error = "korvand: the scores file " + file.string() + " is damaged (" + read.problem +
              "); the next game kept will set it aside and start a new table.";
      return std::nullopt;
    case TableRead::State::kUnreadable:
      error = "korvand: " + read.problem;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int PrintScores(const fs::path& directory, std::FILE* out, const EntryCheck& matches) {
  std::string error;
  std::optional<ScoreTable> table = TableToShow(directory, error);
  if (!table) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (table->empty()) {
    std::fprintf(out, "No scores kept yet: play a game to the end to keep one.\n");
    return 0;
  }
  std::fprintf(out, "%4s  %6s  %-19s  %6s  %s\n", "Rank", "Score", "Ended", "Frames", "Options");
  int rank = 0;
  for (const KeptGame& game : *table) {
    // The reader takes only the forms the program writes; what is printed
    // from a file is made visible all the same.
    std::fprintf(out, "%4d  %6d  %-19s  %6ld", ++rank, game.score,
                 VisibleText(game.ended_at).c_str(), game.frames);
    if (!game.options.empty())
      std::fprintf(out, "  %s", VisibleText(game.options).c_str());
    if (matches && !matches(game))
      std::fprintf(out, "  (does not match its replay)");
    std::fputc('\n', out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(stderr, "korvand: cannot print the scores: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

std::optional<KeptGame> GameOfRank(const fs::path& directory, int rank, std::string& error) {
  std::optional<ScoreTable> table = TableToShow(directory, error);
  if (!table)
    return std::nullopt;
  if (rank >= 1 && static_cast<std::size_t>(rank) <= table->size())
    return (*table)[static_cast<std::size_t>(rank) - 1];
  std::string kept = table->empty()       ? "no scores are kept yet"
                     : table->size() == 1 ? "only rank 1 is kept"
                                          : "ranks 1 to " + std::to_string(table->size()) +
                                                " are kept (korvand --scores lists them)";
  error = "korvand: there is no kept game of rank " + std::to_string(rank) + ": " + kept + ".";
  return std::nullopt;
}

std::optional<std::string> ReplayOfRank(const fs::path& directory, int rank, std::string& error) {
  std::optional<KeptGame> game = GameOfRank(directory, rank, error);
  if (!game)
    return std::nullopt;
  return std::move(game->replay);
}

}  // namespace korvand::scores
