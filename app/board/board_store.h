// What the terminal program keeps for boards, in a private directory beside
// the scores: each run not yet sent (the run so far, a file of its own) and
// the tokens the boards gave, per board and name, never anywhere else.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/scores/private_directory.h"

namespace korvand::board_client {

struct PendingRun {
  std::string file;    // its name in the directory
  std::string board;   // the board's address
  std::string name;    // the player's name there
  std::string run;     // the id the board gave when it was announced, or empty
  std::string replay;  // the run so far
};

// At most this many runs, or bytes of them, wait; the oldest go first.
inline constexpr std::size_t kMostPendingRuns = 100;
inline constexpr std::size_t kMostPendingBytes = 10 * 1024 * 1024;

class BoardStore {
 public:
  // The directory under the state directory, made private if missing.
  [[nodiscard]] static std::optional<BoardStore> Open(std::string& why);

  // A new file name for a run, unique to it.
  [[nodiscard]] static std::string NewRunFile();

  // Writes `run` whole under run.file; then drops the oldest others past
  // the limits, a line in `told` for each.
  bool Save(const PendingRun& run, std::string& why, std::vector<std::string>& told);
  // Every run waiting, oldest first; a file that cannot be read is told of and left.
  [[nodiscard]] std::vector<PendingRun> Pending(std::vector<std::string>& told) const;
  void Remove(const std::string& file);

  // The token of `name` at `board`, or empty.
  [[nodiscard]] std::string Token(const std::string& board, const std::string& name) const;
  bool KeepToken(const std::string& board, const std::string& name, const std::string& token,
                 std::string& why);

  [[nodiscard]] const std::filesystem::path& path() const { return directory_.path(); }

 private:
  explicit BoardStore(scores::PrivateDirectory directory) : directory_(std::move(directory)) {}
  [[nodiscard]] std::vector<std::string> RunFiles() const;

  scores::PrivateDirectory directory_;
};

// A token a board gave is kept only if it looks like one.
[[nodiscard]] bool IsTokenText(const std::string& token);

}  // namespace korvand::board_client
