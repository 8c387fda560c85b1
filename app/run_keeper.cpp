/*
 * Collects finished games while the program runs and saves them at moments when a delay is
 * harmless. GameOver only queues: the game joins the run for the record file, and a KeptGame built
 * from it joins the list for the score keeper. Wait saves what is queued before it passes the wait
 * on to the inner host. Finish saves once more, for a game with no Wait after it, and gathers the
 * messages.
 */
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
  // When the local time cannot be had, the text stays empty.
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

RunKeeper::RunKeeper(platform::Host& inner, std::optional<scores::ScoreKeeper> keeper,
                     std::string record_path, std::string options_text)
    : ForwardingHost(inner),
      keeper_(std::move(keeper)),
      record_path_(std::move(record_path)),
      options_text_(std::move(options_text)) {}

void RunKeeper::GameOver(const platform::RecordedGame& game) {
  if (!record_path_.empty()) {
    run_.games.push_back(game);
    record_due_ = true;
  }
  if (keeper_) {
    pending_.push_back(scores::KeptGame{.score = static_cast<int>(game.score),
                                        .frames = static_cast<long>(game.frame_digests.size()),
                                        .ended_at = LocalTimeText(),
                                        .options = options_text_,
                                        .replay = platform::WriteReplay({{game}})});
  }
}

void RunKeeper::Wait(platform::Micros deadline) {
  KeepPending();
  inner().Wait(deadline);
}

void RunKeeper::KeepPending() {
  // Games that end between two waits share one write, since run_ holds them all.
  if (record_due_) {
    // The whole run is written again, so the file is a complete replay
    // after every game, whenever the run ends.
    record_due_ = false;
    std::ofstream out(record_path_, std::ios::binary | std::ios::trunc);
    out << platform::WriteReplay(run_);
    out.flush();
    // The first failure is the one reported; later ones do not replace it.
    if (!out && record_failure_.empty())
      record_failure_ = "korvand: the games were not all recorded in " + record_path_ + " (" +
                        std::strerror(errno) + ")";
  }
  // keeper_ needs no test here: GameOver fills pending_ only when there is a keeper.
  for (const scores::KeptGame& game : pending_)
    keeper_->Offer(game);
  pending_.clear();
}

std::vector<std::string> RunKeeper::Finish() {
  KeepPending();
  std::vector<std::string> messages;
  if (!record_failure_.empty())
    messages.push_back(record_failure_);
  if (keeper_) {
    // Finish comes before Messages, because this last attempt can add lines of its own.
    keeper_->Finish();
    for (const std::string& message : keeper_->Messages())
      messages.push_back(message);
  }
  return messages;
}

}  // namespace korvand::app
