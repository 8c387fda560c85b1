/*
 * Carries out the two exchanges with a board: announcing a run for an id, and sending a run's
 * replay. SendRun checks the address and name, adds the stored token, posts, and sorts the answer
 * into sent, waiting or refused with a line for the player. The kind settles what becomes of the
 * saved file: BoardSender keeps it for kWaiting and otherwise removes it, unless a newer version
 * has been saved. SendRun itself changes nothing in the store but the token.
 */
#include "app/board/send_run.h"

#include <nlohmann/json.hpp>

#include "app/board/board_address.h"
#include "app/scores/visible_text.h"

namespace korvand::board_client {

namespace {

// A line can hold text from the board or from a saved file, so each outcome is made here and
// passes through VisibleText.
SendOutcome Outcome(SendOutcome::Kind kind, const std::string& line) {
  return SendOutcome{.kind = kind, .line = scores::VisibleText(line)};
}

// An absent field, one of another type and a reply that is not JSON all give "", so callers need
// no checks of their own.
std::string TextField(const nlohmann::json& document, const char* key) {
  return document.is_object() && document.contains(key) && document[key].is_string()
             ? document[key].get<std::string>()
             : "";
}

std::string Waiting(const std::string& board, const std::string& why) {
  return "korvand: the board at " + board + " " + why +
         "; the run waits to be sent (korvand --send-pending)";
}

}  // namespace

// A failed announcement is not an error: the empty id goes out as null in SendRun.
std::string AnnounceRun(const BoardHttp& http, const std::string& board) {
  const HttpReply reply = http.Post(board + "/api/runs", "{}", kRequestTimeoutMs);
  if (reply.status != 201)
    return "";
  const std::string run = TextField(nlohmann::json::parse(reply.body, nullptr, false), "run");
  return IsTokenText(run) ? run : "";
}

SendOutcome SendRun(const BoardHttp& http, BoardStore& store, const PendingRun& run) {
  std::string why;
  // The run may come from a file an earlier program left, so both values are checked again. The
  // name is looked at only if the address passed, so `why` tells of the first fault.
  const std::optional<BoardAddress> address = ParseBoardAddress(run.board, why);
  const std::optional<std::string> name = address ? CheckedName(run.name, why) : std::nullopt;
  if (!address || !name)
    return Outcome(
        SendOutcome::Kind::kRefused,
        "korvand: a run waiting in " + (store.path() / run.file).string() + " is not sent: " + why);
  const std::string token = store.Token(address->url, *name);
  const nlohmann::json body = {
      {"run", run.run.empty() ? nlohmann::json() : nlohmann::json(run.run)},
      {"name", *name},
      {"token", token.empty() ? nlohmann::json() : nlohmann::json(token)},
      {"replay", run.replay}};
  const HttpReply reply = http.Post(address->url + "/api/games", body.dump(), kRequestTimeoutMs);
  const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
  const std::string& board = address->url;
  if (reply.status == 201) {
    const std::string given = TextField(answer, "token");
    // The token is written only if it is well formed and new. If that fails the outcome is still
    // kSent, because the board has the run and it need not go again.
    if (IsTokenText(given) && given != token && !store.KeepToken(board, *name, given, why))
      return Outcome(SendOutcome::Kind::kSent, "korvand: the board at " + board +
                                                   " kept the run, but its token for " + *name +
                                                   " could not be kept (" + why + ")");
    long best_rank = 0;
    long best_score = 0;
    std::size_t kept = 0;
    if (answer.is_object() && answer.contains("kept") && answer["kept"].is_array()) {
      for (const nlohmann::json& game : answer["kept"]) {
        // A game without a whole-number rank is not counted at all.
        if (!game.is_object() || !game.contains("rank") || !game["rank"].is_number_integer())
          continue;
        ++kept;
        const long rank = game["rank"].get<long>();
        // Rank 1 is the best and 0 means none seen yet. Ranks 7, 3, 5 set best_rank to 7, then 3,
        // and leave it there, with the score taken from that same game.
        if (best_rank == 0 || rank < best_rank) {
          best_rank = rank;
          best_score = game.contains("score") && game["score"].is_number_integer()
                           ? game["score"].get<long>()
                           : 0;
        }
      }
    }
    return Outcome(SendOutcome::Kind::kSent,
                   "korvand: the board at " + board + " kept " + std::to_string(kept) +
                       (kept == 1 ? " game" : " games") + " for " + *name +
                       (best_rank > 0 ? ", the best at rank " + std::to_string(best_rank) +
                                            " with " + std::to_string(best_score) + " points"
                                      : ""));
  }
  // The board has the games already, so this counts as sent and must be tested before the refusals
  // below.
  if (reply.status == 409 && TextField(answer, "error") == "already_kept")
    return Outcome(SendOutcome::Kind::kSent,
                   "korvand: the board at " + board + " already had every game of the run");
  // Status 0 also covers a reply that ran past the size limit in Collect.
  if (reply.status == 0)
    return Outcome(SendOutcome::Kind::kWaiting,
                   Waiting(board, "did not answer (" + reply.failure + ")"));
  const std::string detail = TextField(answer, "detail");
  // Too soon for its pace is a clock apart, not a fault: later it is not too soon.
  if (reply.status == 429 || reply.status >= 500 || TextField(answer, "error") == "too_soon")
    return Outcome(SendOutcome::Kind::kWaiting,
                   Waiting(board, "answered status " + std::to_string(reply.status) +
                                      (detail.empty() ? "" : " (" + detail + ")")));
  // What is left, such as a 400 or a 409 with some other error, is final: BoardSender does not
  // keep the file for another try.
  return Outcome(SendOutcome::Kind::kRefused,
                 "korvand: the board at " + board + " refused the run (status " +
                     std::to_string(reply.status) + (detail.empty() ? "" : ": " + detail) + ")");
}

}  // namespace korvand::board_client
