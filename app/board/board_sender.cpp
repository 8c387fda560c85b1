#include "app/board/board_sender.h"

#include <signal.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/board/send_run.h"
#include "app/scores/visible_text.h"

namespace korvand::board_client {

struct BoardSender::Shared {
  Shared(std::shared_ptr<BoardHttp> http, BoardStore store, BoardAddress board, std::string name)
      : http(std::move(http)),
        store(std::move(store)),
        board(std::move(board)),
        name(std::move(name)),
        file(BoardStore::NewRunFile()) {}

  const std::shared_ptr<BoardHttp> http;
  BoardStore store;
  const BoardAddress board;
  const std::string name;
  const std::string file;  // this run's, in the store

  std::mutex mutex;
  std::condition_variable changed;
  std::string run;                // the board's id for it, once announced
  std::string replay;             // the run so far
  long saved = 0;                 // versions of it saved,
  long taken = 0;                 // taken to be sent,
  bool working = true;            // the thread has something in hand
  bool announcing = true;         // only the announcement in hand: not worth a wait
  bool ending = false;            // no more games will come
  std::string last;               // what the board last said of this run
  std::vector<std::string> told;  // lines for the player, in order
  std::thread thread;

  void Work();
};

void BoardSender::Shared::Work() {
  const std::string id = AnnounceRun(*http, board.url);
  std::vector<std::string> lines;
  std::vector<PendingRun> earlier = store.Pending(lines);
  {
    std::lock_guard lock(mutex);
    run = id;
    announcing = false;
    told.insert(told.end(), lines.begin(), lines.end());
  }
  // The runs earlier programs left: each sent once, whatever it answers.
  for (const PendingRun& left : earlier) {
    if (left.file == file)
      continue;
    const SendOutcome outcome = SendRun(*http, store, left);
    std::lock_guard lock(mutex);
    if (outcome.kind != SendOutcome::Kind::kWaiting)
      store.Remove(left.file);
    told.push_back(outcome.line);
  }
  std::unique_lock lock(mutex);
  for (;;) {
    working = false;
    changed.notify_all();
    changed.wait(lock, [&] { return taken < saved || ending; });
    if (taken == saved)
      return;
    working = true;
    const long version = saved;
    taken = version;
    const PendingRun pending{
        .file = file, .board = board.url, .name = name, .run = run, .replay = replay};
    lock.unlock();
    const SendOutcome outcome = SendRun(*http, store, pending);
    lock.lock();
    // A later game saved meanwhile keeps the file, to be sent in its turn.
    if (outcome.kind != SendOutcome::Kind::kWaiting && version == saved)
      store.Remove(file);
    last = outcome.line;
  }
}

BoardSender::BoardSender(std::shared_ptr<BoardHttp> http, BoardStore store, BoardAddress board,
                         std::string name)
    : shared_(std::make_shared<Shared>(std::move(http), std::move(store), std::move(board),
                                       std::move(name))) {
  // The thread holds the shared state, which outlives this object when the
  // thread is left to the exit.
  shared_->thread = std::thread([shared = shared_] { shared->Work(); });
}

BoardSender::~BoardSender() {
  if (shared_->thread.joinable()) {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->ending = true;
    }
    shared_->changed.notify_all();
    if (busy_)
      shared_->thread.detach();
    else
      shared_->thread.join();
  }
}

void BoardSender::Send(const std::string& replay) {
  Shared& shared = *shared_;
  std::lock_guard lock(shared.mutex);
  std::string why;
  const PendingRun pending{.file = shared.file,
                           .board = shared.board.url,
                           .name = shared.name,
                           .run = shared.run,
                           .replay = replay};
  if (!shared.store.Save(pending, why, shared.told))
    shared.told.push_back(
        scores::VisibleText("korvand: the run could not be kept to send later (" + why + ")"));
  shared.replay = replay;
  ++shared.saved;
  shared.changed.notify_all();
}

std::vector<std::string> BoardSender::Finish(std::chrono::milliseconds limit) {
  // The terminal is the player's again: Ctrl-C ends the wait and the
  // program at once, and what is unsent stays saved.
  signal(SIGINT, SIG_DFL);
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  shared.ending = true;
  shared.changed.notify_all();
  shared.changed.wait_for(lock, limit, [&] {
    return (!shared.working && shared.taken == shared.saved) ||
           (shared.announcing && shared.saved == 0);
  });
  const bool done = !shared.working && shared.taken == shared.saved;
  busy_ = !done;
  std::vector<std::string> lines = shared.told;
  if (done && !shared.last.empty())
    lines.push_back(shared.last);
  else if (!done && shared.saved > 0)
    lines.push_back(scores::VisibleText("korvand: the board at " + shared.board.url +
                                        " did not answer within " +
                                        std::to_string(limit.count() / 1000) +
                                        " s; the run waits to be sent (korvand --send-pending)"));
  return lines;
}

}  // namespace korvand::board_client
