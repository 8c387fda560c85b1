#include "app/run_keeper.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "app/run/board_text.h"
#include "app/scores/scores_document.h"
#include "platform/replay_limits.h"

namespace korvand::app {

// The table takes what a replay of one game may hold, no more, no less.
static_assert(scores::kLargestKeptReplay == platform::kLargestGameReplay);

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  // When the local time cannot be had, the text stays empty.
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

RunKeeper::RunKeeper(std::optional<scores::ScoreKeeper> keeper, std::optional<RecordFile> record)
    : keeper_(std::move(keeper)), record_(std::move(record)) {}

void RunKeeper::Record() {
  // The whole run is written again, so the file is a complete replay after
  // every game, whenever the run ends; a failed write leaves the last one.
  std::string why;
  if (record_->Replace(platform::WriteReplay(run_), why))
    recorded_ = run_.games.size();
  else
    record_failure_ = why;
}

void RunKeeper::Keep(const run::EndedGame& ended) {
  kept_a_game_ = true;
  run_.games.push_back(ended.game);
  if (record_)
    Record();
  if (board_)
    board_->Send(run::RunTextForBoard(run_));
  if (keeper_) {
    keeper_->Offer(scores::KeptGame{.score = static_cast<int>(ended.score),
                                    .frames = ended.frames,
                                    .ended_at = LocalTimeText(),
                                    .options = ended.options,
                                    .replay = ended.replay});
  }
}

std::vector<std::string> RunKeeper::Finish() {
  std::vector<std::string> messages;
  // One more try for what a full disk held back; a run without a game
  // replaces nothing, and writes its empty replay only where no file stood.
  if (record_ && (record_failed() || (run_.games.empty() && !record_->existed())))
    Record();
  if (record_ && record_failed()) {
    const std::size_t games = run_.games.size();
    const std::string missing =
        recorded_ + 1 == games
            ? "game " + std::to_string(games) + " was"
            : "games " + std::to_string(recorded_ + 1) + " to " + std::to_string(games) + " were";
    const std::string holds = recorded_ > 0 ? "it holds games 1 to " + std::to_string(recorded_)
                              : record_->existed() ? "it is as it was before the run"
                                                   : "it was not written";
    messages.push_back("korvand: " + missing + " not recorded in " + record_->name() + " (" +
                       record_failure_ + "); " + holds + ".");
  }
  if (keeper_) {
    keeper_->Finish();
    for (const std::string& message : keeper_->Messages())
      messages.push_back(message);
  }
  // At most 2 s for the board, once the terminal is the player's again.
  if (board_) {
    for (std::string& line : board_->Finish(std::chrono::seconds(2)))
      messages.push_back(std::move(line));
  }
  if (!board_unavailable_.empty() && kept_a_game_)
    messages.push_back(board_unavailable_);
  return messages;
}

}  // namespace korvand::app
