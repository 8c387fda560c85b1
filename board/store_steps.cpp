#include "board/store_steps.h"

#include <limits>

#include "board/queries.h"

namespace korvand::board {

namespace {

constexpr Micros kAllTime = std::numeric_limits<Micros>::min();

// The columns every query of one game reads, in order; the tenth (9) is its seq.
Entry ReadEntry(Rows& rows) {
  Entry entry;
  entry.id = rows.Text(0).value_or("");
  entry.name = rows.Text(1).value_or("");
  entry.score = static_cast<long>(rows.Int(2));
  entry.frames = static_cast<long>(rows.Int(3));
  entry.fps = static_cast<int>(rows.Int(4));
  entry.kept_at = rows.Int(5);
  entry.announced = rows.Int(6) != 0;
  entry.run = rows.Text(7).value_or("");
  entry.game = static_cast<int>(rows.Int(8));
  return entry;
}

long Above(Session& session, int fps, long score, std::int64_t seq, Micros since) {
  const auto rows = since == kAllTime ? session.Select(sql::kAbove, {fps, score, seq})
                                      : session.Select(sql::kAboveSince, {fps, score, seq, since});
  return rows->Next() ? static_cast<long>(rows->Int(0)) : 0;
}

// 0 when the game is not kept (a name's games beyond its best were let go).
long RankOf(Session& session, const std::string& id) {
  const auto rows = session.Select(sql::kGameById, {id});
  if (!rows->Next())
    return 0;
  const Entry entry = ReadEntry(*rows);
  return Above(session, entry.fps, entry.score, rows->Int(9), kAllTime) + 1;
}

}  // namespace

Micros PeriodStart(Period period, Micros now) {
  switch (period) {
    case Period::kDay:
      return StartOfDay(now);
    case Period::kWeek:
      return StartOfIsoWeek(now);
    case Period::kAll:
      break;
  }
  return kAllTime;
}

std::optional<Micros> RunAnnouncedAtIn(Session& session, const std::string& run) {
  const auto rows = session.Select(sql::kRunAnnouncedAt, {run});
  if (!rows->Next())
    return std::nullopt;
  return rows->Int(0);
}

namespace {

// What an earlier try of this very submission kept, found by the ids it
// gave its games (random, never another submission's): that try's commit
// went through though its answer was lost with the connection.
KeepResult KeptBefore(Session& session, const Submission& submission,
                      const std::vector<std::string>& ids) {
  KeepResult result;
  const auto token = session.Select(sql::kNameToken, {submission.name_key});
  result.name_is_new = token->Next() && token->Text(0) == submission.new_token_hash;
  for (const std::string& id : ids)
    if (std::optional<Entry> entry = GameIn(session, id))
      result.kept.push_back(*entry);
  return result;
}

}  // namespace

KeepResult KeepIn(Session& session, const Submission& submission,
                  const std::function<Micros()>& kept_at) {
  KeepResult result;
  // The games this run brought before are skipped; one that another run
  // brought makes the whole submission a conflict.
  std::vector<const NewGame*> fresh;
  std::vector<std::string> kept_by_this_submission;
  for (const NewGame& game : submission.games) {
    const auto known = session.Select(sql::kGameByDigest, {game.digest});
    if (!known->Next()) {
      fresh.push_back(&game);
      continue;
    }
    if (known->Text(0) == game.id) {
      kept_by_this_submission.push_back(game.id);
      continue;
    }
    result.known.push_back(known->Text(0).value_or(""));
    if (known->Text(1) != submission.run)
      result.outcome = KeepResult::Outcome::kKeptUnderAnotherRun;
  }
  if (!kept_by_this_submission.empty())
    return KeptBefore(session, submission, kept_by_this_submission);
  if (result.outcome == KeepResult::Outcome::kKeptUnderAnotherRun)
    return result;
  if (fresh.empty()) {
    result.outcome = KeepResult::Outcome::kNothingNew;
    return result;
  }
  result.known.clear();
  {
    const auto token = session.Select(sql::kNameToken, {submission.name_key});
    if (token->Next()) {
      if (!submission.token_hash || *submission.token_hash != token->Text(0)) {
        result.outcome = KeepResult::Outcome::kWrongToken;
        return result;
      }
    } else {
      result.name_is_new = true;
    }
  }
  if (result.name_is_new)
    session.Change(sql::kAddName,
                   {submission.name_key, submission.name_shown, submission.new_token_hash});
  const Micros at = kept_at();
  for (const NewGame* game : fresh)
    session.Change(sql::kAddGame, {game->id, game->digest, submission.run, game->game,
                                   submission.name_key, game->score, game->frames, game->fps, at,
                                   submission.announced ? 1 : 0, game->replay});
  session.Change(sql::kTrimName, {submission.name_key, submission.games_per_name});
  for (const NewGame* game : fresh) {
    Entry entry;
    entry.id = game->id;
    entry.name = submission.name_shown;
    entry.score = game->score;
    entry.frames = game->frames;
    entry.fps = game->fps;
    entry.kept_at = at;
    entry.announced = submission.announced;
    entry.run = submission.run.value_or("");
    entry.game = game->game;
    entry.rank = RankOf(session, game->id);
    result.kept.push_back(entry);
  }
  return result;
}

BoardAnswer BoardIn(Session& session, const BoardQuery& board, Micros now) {
  BoardAnswer answer;
  const Micros since = PeriodStart(board.period, now);
  {
    const auto rows = board.period == Period::kAll
                          ? session.Select(sql::kBoard, {board.fps, board.limit})
                          : session.Select(sql::kBoardSince, {board.fps, since, board.limit});
    long rank = 0;
    while (rows->Next()) {
      answer.entries.push_back(ReadEntry(*rows));
      answer.entries.back().rank = ++rank;
    }
  }
  if (board.name_key) {
    const auto best = session.Select(sql::kBestOfName, {*board.name_key, board.fps, since});
    if (best->Next()) {
      Entry you = ReadEntry(*best);
      you.rank = Above(session, you.fps, you.score, best->Int(9), since) + 1;
      answer.you = you;
    }
  }
  return answer;
}

std::optional<Entry> GameIn(Session& session, const std::string& id) {
  const auto rows = session.Select(sql::kGameById, {id});
  if (!rows->Next())
    return std::nullopt;
  Entry entry = ReadEntry(*rows);
  entry.rank = Above(session, entry.fps, entry.score, rows->Int(9), kAllTime) + 1;
  return entry;
}

std::optional<std::string> ReplayIn(Session& session, const std::string& id) {
  const auto rows = session.Select(sql::kReplay, {id});
  if (!rows->Next())
    return std::nullopt;
  return rows->Text(0);
}

Store::Erased EraseNameIn(Session& session, const std::string& name_key,
                          const std::string& token_hash) {
  {
    const auto token = session.Select(sql::kNameToken, {name_key});
    if (!token->Next())
      return Store::Erased::kNoSuchName;
    if (token->Text(0).value_or("") != token_hash)
      return Store::Erased::kWrongToken;
  }
  session.Change(sql::kEraseGamesOfName, {name_key});
  session.Change(sql::kEraseName, {name_key});
  return Store::Erased::kErased;
}

bool HideIn(Session& session, const std::string& id) {
  return session.Change(sql::kHide, {id}) > 0;
}

bool FreeNameIn(Session& session, const std::string& name_key) {
  session.Change(sql::kEraseGamesOfName, {name_key});
  return session.Change(sql::kEraseName, {name_key}) > 0;
}

std::vector<NameListing> ListNamesIn(Session& session) {
  const auto rows = session.Select(sql::kListNames, {});
  std::vector<NameListing> names;
  while (rows->Next())
    names.push_back({rows->Text(0).value_or(""), static_cast<long>(rows->Int(1))});
  return names;
}

}  // namespace korvand::board
