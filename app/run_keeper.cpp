#include "app/run_keeper.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

namespace korvand::app {

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

RunKeeper::RunKeeper(std::optional<scores::ScoreKeeper> keeper, std::string record_path)
    : keeper_(std::move(keeper)), record_path_(std::move(record_path)) {}

void RunKeeper::Keep(const run::EndedGame& ended) {
  kept_a_game_ = true;
  if (!record_path_.empty()) {
    // The whole run is written again, so the file is a complete replay
    // after every game, whenever the run ends.
    run_.games.push_back(ended.game);
    std::ofstream out(record_path_, std::ios::binary | std::ios::trunc);
    out << platform::WriteReplay(run_);
    out.flush();
    if (!out && record_failure_.empty())
      record_failure_ = "korvand: the games were not all recorded in " + record_path_ + " (" +
                        std::strerror(errno) + ")";
  }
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
  if (!record_failure_.empty())
    messages.push_back(record_failure_);
  if (keeper_) {
    keeper_->Finish();
    for (const std::string& message : keeper_->Messages())
      messages.push_back(message);
  }
  return messages;
}

}  // namespace korvand::app
