/*
 * Settles, before the terminal is taken, whether the games go to a board, and separately sends the
 * runs still waiting. Both paths load HTTP first and open the store only once that worked, with
 * one `why` carrying the reason of whichever step failed. A mistake in the options or settings
 * gives status 2 and stops the start, while a board that merely cannot be used leaves status 0 and
 * a text to tell after the game.
 */
#include "app/board_run.h"

#include <cstdio>

#include "app/board/board_settings.h"
#include "app/board/send_run.h"
#include "app/scores/visible_text.h"

namespace korvand::app {

using board_client::BoardHttp;
using board_client::BoardStore;

namespace {

constexpr int kFailed = 1;
constexpr int kBadInput = 2;

BoardRun Refused(const std::string& why) {
  std::fprintf(stderr, "korvand: %s\n", scores::VisibleText(why).c_str());
  return BoardRun{.status = kBadInput, .sender = nullptr, .unavailable = {}};
}

}  // namespace

BoardRun StartBoard(const Options& options) {
  BoardRun run;
  if (options.no_board)
    return run;
  std::string board = options.board;
  std::string name = options.name;
  // The settings are read only when an option is missing, so a faulty file does not stop a start
  // that gives both. An option given wins over its setting.
  if (board.empty() || name.empty()) {
    std::string why;
    const std::optional<board_client::BoardSettings> settings =
        board_client::ReadBoardSettings(why);
    if (!settings)
      return Refused(why);
    if (board.empty())
      board = settings->board;
    if (name.empty())
      name = settings->name;
  }
  if (board.empty() && name.empty())
    return run;
  if (board.empty() || name.empty())
    return Refused(board.empty() ? "--name is for a board: give it with --board URL"
                                 : "a board needs the name to play as: --name NAME");
  std::string why;
  std::optional<board_client::BoardAddress> address = board_client::ParseBoardAddress(board, why);
  if (!address)
    return Refused(why);
  const std::optional<std::string> checked = board_client::CheckedName(name, why);
  if (!checked)
    return Refused(why);
  std::shared_ptr<BoardHttp> http = BoardHttp::Load(why);
  // Without HTTP the store is not opened, so `why` still holds the reason the load gave.
  std::optional<BoardStore> store = http ? BoardStore::Open(why) : std::nullopt;
  if (!store) {
    run.unavailable = scores::VisibleText("korvand: the games were not sent to the board: " + why);
    return run;
  }
  run.sender = std::make_unique<board_client::BoardSender>(std::move(http), std::move(*store),
                                                           std::move(*address), *checked);
  return run;
}

int SendPending() {
  std::string why;
  const std::shared_ptr<BoardHttp> http = BoardHttp::Load(why);
  std::optional<BoardStore> store = http ? BoardStore::Open(why) : std::nullopt;
  if (!store) {
    std::fprintf(stderr, "korvand: %s\n", scores::VisibleText(why).c_str());
    return kFailed;
  }
  std::vector<std::string> told;
  const std::vector<board_client::PendingRun> runs = store->Pending(told);
  for (const std::string& line : told)
    std::printf("%s\n", line.c_str());
  if (runs.empty() && told.empty())
    std::printf("korvand: no run waits to be sent\n");
  // Lines told by Pending count as a failure even when each run is then sent.
  int status = told.empty() ? 0 : kFailed;
  for (const board_client::PendingRun& pending : runs) {
    const board_client::SendOutcome outcome = board_client::SendRun(*http, *store, pending);
    // Sent and refused are both final, so the file goes; a waiting run keeps its file for a later
    // try.
    if (outcome.kind != board_client::SendOutcome::Kind::kWaiting)
      store->Remove(pending.file);
    if (outcome.kind != board_client::SendOutcome::Kind::kSent)
      status = kFailed;
    std::printf("%s\n", outcome.line.c_str());
    // Flushed run by run, since the next request may take seconds.
    std::fflush(stdout);
  }
  return std::fflush(stdout) == 0 ? status : kFailed;
}

}  // namespace korvand::app
