/*
 * Carries out the board's operations as sequences of queries on a Session, leaving the start and
 * end of the transaction to the caller. KeepIn sorts a submission's games into new and known ones,
 * checks the name's token, adds the new games and trims the name's surplus. Steps that add, erase
 * or hide games pass them to a CountChanges, which corrects the stored counts before the step
 * ends. Ranks come from those counts through Above, so games and counts must change in one
 * transaction, and the counts must be written before a rank is read.
 */
#include "board/store_steps.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "board/queries.h"

namespace korvand::board {

namespace {

// The `since` that stands for all time in queries. The count rows of all time do not use it as
// their key: CountChanges::Add gives them a `since` of 0.
constexpr Micros kAllTime = std::numeric_limits<Micros>::min();

// The columns every query of one game reads, in order; the tenth (9) is its seq.
Entry ReadEntry(Rows& rows) {
  // The rank stays 0 here. A caller that computes it needs the seq from column 9, read while
  // `rows` still stands on this row.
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

int PeriodCode(Period period) {
  switch (period) {
    case Period::kDay:
      return sql::kPeriodDay;
    case Period::kWeek:
      return sql::kPeriodWeek;
    case Period::kAll:
      break;
  }
  return sql::kPeriodAll;
}

// How many entries stand above one of `score` accepted as `seq`, in the
// board of `period` since `since`.
long Above(Session& session, int fps, long score, std::int64_t seq, Period period, Micros since) {
  // The all-time query gets the seq's block and the first seq of that block. If kTieBlock were
  // 100, seq 250 would give block 2 and first seq 200. The other periods pass the seq alone, with
  // the period's code and start.
  const std::int64_t block = seq / sql::kTieBlock;
  const auto rows =
      period == Period::kAll
          ? session.Select(sql::kAbove, {fps, score, seq, block, block * sql::kTieBlock})
          : session.Select(sql::kAboveSince, {fps, score, seq, PeriodCode(period), since});
  // This is a count, so callers add 1: with nothing above, the rank is 1.
  return rows->Next() ? static_cast<long>(rows->Int(0)) : 0;
}

// 0 when the game is not kept (a name's games beyond its best were let go).
long RankOf(Session& session, const std::string& id) {
  const auto rows = session.Select(sql::kGameById, {id});
  if (!rows->Next())
    return 0;
  const Entry entry = ReadEntry(*rows);
  return Above(session, entry.fps, entry.score, rows->Int(9), Period::kAll, kAllTime) + 1;
}

// What one transaction changes in the counts, gathered, then written in the
// order of their keys: two writers lock the rows they share in the same
// order and never wait for each other in a circle.
class CountChanges {
 public:
  // `by` games of this pace, score, time and seq more (or fewer) on the boards.
  void Add(int fps, long score, Micros kept_at, std::int64_t seq, long by) {
    // Taken from the seq alone, so that removing a game reaches the shard it was added to. With 4
    // shards, seq 10 goes to shard 2 both times.
    const std::int64_t shard = seq % sql::kShards;
    // One game counts in three rows. The week and day come from the game's own kept_at, not from
    // the present, so a removal long afterwards still finds the rows it was counted in.
    for (const auto& [period, since] : {std::pair{sql::kPeriodAll, Micros{0}},
                                        std::pair{sql::kPeriodWeek, StartOfIsoWeek(kept_at)},
                                        std::pair{sql::kPeriodDay, StartOfDay(kept_at)}}) {
      Row& row = scores_[{fps, period, since, score, shard}];
      row.n += by;
      if (by > 0)
        row.first_seq = std::min(row.first_seq, seq);
    }
    ties_[{fps, score, seq / sql::kTieBlock, shard}] += by;
  }

  // Each game a change returned (fps, score, kept_at, seq, hidden) taken off
  // the boards, unless it was hidden already.
  void TakeOff(Rows& rows) {
    while (rows.Next())
      if (rows.Int(4) == 0)
        Add(static_cast<int>(rows.Int(0)), static_cast<long>(rows.Int(1)), rows.Int(2), rows.Int(3),
            -1);
  }

  void Write(Session& session) const {
    // A row whose changes cancel out writes nothing, as when a game is added and trimmed in one
    // transaction. Decreases are passed as positive amounts: an n of -2 sends 2. Both maps are
    // walked by key, scores_ before ties_, and every writer must keep that order for the locking
    // rule above to hold.
    for (const auto& [key, row] : scores_) {
      const auto& [fps, period, since, score, shard] = key;
      if (row.n > 0)
        session.Change(sql::kCountUp, {fps, period, since, score, shard, row.n, row.first_seq});
      if (row.n >= 0)
        continue;
      session.Change(sql::kCountDown, {fps, period, since, score, shard, -row.n});
      session.Change(sql::kCountDrop, {fps, period, since, score, shard});
    }
    for (const auto& [key, n] : ties_) {
      const auto& [fps, score, block, shard] = key;
      if (n > 0)
        session.Change(sql::kTieUp, {fps, score, block, shard, n});
      if (n >= 0)
        continue;
      session.Change(sql::kTieDown, {fps, score, block, shard, -n});
      session.Change(sql::kTieDrop, {fps, score, block, shard});
    }
  }

 private:
  struct Row {
    std::int64_t n = 0;
    // Starts at the maximum so that the first added seq replaces it. It is written only when n is
    // above 0, which takes at least one addition.
    std::int64_t first_seq = std::numeric_limits<std::int64_t>::max();
  };
  std::map<std::tuple<int, int, Micros, std::int64_t, std::int64_t>, Row> scores_;
  std::map<std::tuple<int, std::int64_t, std::int64_t, std::int64_t>, std::int64_t> ties_;
};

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
  // The outcome stays kKept, so the repeat is answered as a success. The name counts as new when
  // its stored token is the one this submission offered for a new name. GameIn ranks the games
  // afresh, and those no longer there are left out.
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
    // A digest not found means a new game, one found under the same id means a repeat of this
    // submission, and one found under another id means the game was kept before.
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
    // Both sides are optional, and two missing runs compare equal. Games sent again without a run
    // are therefore known, not a conflict.
    if (known->Text(1) != submission.run)
      result.outcome = KeepResult::Outcome::kKeptUnderAnotherRun;
  }
  // Tested before the other outcomes, so that a repeat gets its first answer back. A game the
  // first try added and that has since been trimmed looks new here, and returning now keeps it
  // from being added again.
  if (!kept_by_this_submission.empty())
    return KeptBefore(session, submission, kept_by_this_submission);
  if (result.outcome == KeepResult::Outcome::kKeptUnderAnotherRun)
    return result;
  if (fresh.empty()) {
    result.outcome = KeepResult::Outcome::kNothingNew;
    return result;
  }
  // Reached when at least one game is new. If a run brings games 1 to 3 and the first two were
  // kept before, `fresh` holds the third, and the two known ids are dropped because a kept answer
  // does not list them.
  result.known.clear();
  {
    const auto token = session.Select(sql::kNameToken, {submission.name_key});
    if (token->Next()) {
      // An existing name needs its own token, and a submission without one is refused. For a new
      // name token_hash is not looked at. Nothing has been written yet at this point, so returning
      // leaves the database as it was.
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
  // Asked once, so all games of the submission share one time. Refused and repeated submissions
  // return before this.
  const Micros at = kept_at();
  CountChanges counts;
  for (const NewGame* game : fresh) {
    const auto added =
        session.Select(sql::kAddGame, {game->id, game->digest, submission.run, game->game,
                                       submission.name_key, game->score, game->frames, game->fps,
                                       at, submission.announced ? 1 : 0, game->replay});
    // The seq is needed for the counts. Throwing here makes the caller's transaction undo the
    // games already added.
    if (!added->Next())
      throw StoreUnavailable("a kept game has no row number");
    counts.Add(game->fps, game->score, at, added->Int(0), 1);
  }
  // Trimming comes after the additions, so a game just added can be removed again. Its +1 and -1
  // then cancel in `counts`.
  counts.TakeOff(*session.Select(sql::kTrimName, {submission.name_key, submission.games_per_name}));
  counts.Write(session);
  // A second loop, because the ranks need every new game added and the counts written. A game
  // trimmed above is still listed, with the rank 0 that RankOf gives for a missing one.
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
      // The rank is the row's position, so it relies on the query returning the entries in board
      // order from the top.
      answer.entries.back().rank = ++rank;
    }
  }
  if (board.name_key) {
    // Asked separately from the entries, so that a name below the limit still learns its place:
    // with a limit of 10 and 41 games above its best one, `you` has rank 42. A name with no game
    // in the period leaves `you` empty.
    const auto best = session.Select(sql::kBestOfName, {*board.name_key, board.fps, since});
    if (best->Next()) {
      Entry you = ReadEntry(*best);
      you.rank = Above(session, you.fps, you.score, best->Int(9), board.period, since) + 1;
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
  // Ranked on the all-time board of the game's own pace, whatever period the caller may be
  // showing.
  entry.rank = Above(session, entry.fps, entry.score, rows->Int(9), Period::kAll, kAllTime) + 1;
  return entry;
}

std::optional<std::string> ReplayIn(Session& session, const std::string& id) {
  const auto rows = session.Select(sql::kReplay, {id});
  if (!rows->Next())
    return std::nullopt;
  // A missing game and a NULL replay both come back as nothing.
  return rows->Text(0);
}

namespace {

void EraseGamesOf(Session& session, const std::string& name_key) {
  CountChanges counts;
  // TakeOff reads the rows to their end, and they are dropped when this statement ends, so the
  // erasing query is closed before the counts are written.
  counts.TakeOff(*session.Select(sql::kEraseGamesOfName, {name_key}));
  counts.Write(session);
}

}  // namespace

Store::Erased EraseNameIn(Session& session, const std::string& name_key,
                          const std::string& token_hash) {
  {
    // Checked before anything is erased. The braces close this query before the changes begin.
    const auto token = session.Select(sql::kNameToken, {name_key});
    if (!token->Next())
      return Store::Erased::kNoSuchName;
    if (token->Text(0).value_or("") != token_hash)
      return Store::Erased::kWrongToken;
  }
  EraseGamesOf(session, name_key);
  session.Change(sql::kEraseName, {name_key});
  return Store::Erased::kErased;
}

bool HideIn(Session& session, const std::string& id) {
  CountChanges counts;
  counts.TakeOff(*session.Select(sql::kHide, {id}));
  counts.Write(session);
  // Tells whether the game is known, by a query of its own and not by what was taken off the
  // counts.
  return session.Select(sql::kGameKnown, {id})->Next();
}

bool FreeNameIn(Session& session, const std::string& name_key) {
  EraseGamesOf(session, name_key);
  // True when a name's row was removed. The games are erased first, so that their rows come back
  // to correct the counts.
  return session.Change(sql::kEraseName, {name_key}) > 0;
}

void RecountIn(Session& session) {
  // The statements run in the order listed. They need the caller's transaction around them, or
  // readers could rank by counts that are only partly rebuilt.
  for (const char* statement : sql::kRecount)
    session.Change(statement, {});
}

std::vector<NameListing> ListNamesIn(Session& session) {
  const auto rows = session.Select(sql::kListNames, {});
  std::vector<NameListing> names;
  while (rows->Next())
    names.push_back({rows->Text(0).value_or(""), static_cast<long>(rows->Int(1))});
  return names;
}

}  // namespace korvand::board
