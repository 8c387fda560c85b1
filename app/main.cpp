// The program's entry: options, the real terminal, the game, the exit
// status, and the terminal given back on every way out. Replays are
// checked on the scripted host or shown on the real one; the scores and
// recordings are kept around the game, and told of only once the terminal
// is back.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/board_run.h"
#include "app/kept_game_check.h"
#include "app/link/replay_link.h"
#include "app/options.h"
#include "app/replay_source.h"
#include "app/run/recorded_run.h"
#include "app/run/replay_check.h"
#include "app/run/replay_show.h"
#include "app/run/shared_check.h"
#include "app/run_keeper.h"
#include "app/scores/score_keeper.h"
#include "hosts/real/real_host.h"
#include "platform/program_end.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadInput = 2;

std::terminate_handler g_previous_terminate = nullptr;

// An exception that nothing caught: the terminal first, then the usual last words.
[[noreturn]] void TerminateRestoringTerminal() {
  korvand::hosts::RestoreTerminalInHaste();
  if (g_previous_terminate != nullptr)
    g_previous_terminate();
  std::abort();
}

// Every failure, at start or later, ends here: the host's members give the
// terminal back as they unwind, and only then is the failure told, with
// whatever `after` has to say.
int OnTerminal(const korvand::app::Options& options,
               const std::function<int(korvand::platform::Host&)>& run,
               const std::function<std::vector<std::string>()>& after = {}) {
  std::optional<korvand::hosts::RealHost> host;
  int status = kFailed;
  std::string failure;
  try {
    host.emplace(korvand::hosts::RealHostOptions{.mute = options.mute});
    status = run(*host);
  } catch (const korvand::platform::ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown failure";
  }
  const std::string sound = host ? host->FinishSound() : "";
  const bool in_haste = host && host->EndedBySignal();
  host.reset();
  if (!failure.empty()) {
    std::fprintf(stderr, "korvand: %s\n", failure.c_str());
    status = kFailed;
  }
  if (!sound.empty())
    std::fprintf(stderr, "korvand: %s; --mute plays without sound\n", sound.c_str());
  if (after) {
    for (const std::string& line : after())
      std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (in_haste) {
    // Ended from outside, with the terminal given back and all kept: the
    // sound device's thread, still closing, is not waited for; nor are the
    // sound system's own streams (SDL's disk driver writes to a file).
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
  }
  return status;
}

// A game as the terminal plays it, each game recorded for the scores and
// the --record file.
int Play(const korvand::app::Options& options) {
  using namespace korvand;
  // Checked before the terminal is taken, and left as it is until a game
  // is there to write.
  std::optional<app::RecordFile> record;
  if (!options.record.empty()) {
    std::string error;
    record = app::RecordFile::Check(options.record, error);
    if (!record) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kBadInput;
    }
  }
  std::optional<scores::ScoreKeeper> keeper;
  bool no_place = false;
  if (options.keep_scores) {
    if (const auto directory = scores::ScoresDirectory())
      keeper.emplace(*directory);
    else
      no_place = true;
  }
  app::BoardRun board = app::StartBoard(options);
  if (board.status != 0)
    return board.status;
  app::RunKeeper kept(std::move(keeper), std::move(record));
  kept.SendTo(board.sender.get(), board.unavailable);
  const int status = OnTerminal(
      options, [&](platform::Host& real) { return run::RunRecorded(real, options.platform, kept); },
      [&] {
        std::vector<std::string> lines = kept.Finish();
        if (no_place && kept.kept_a_game())
          lines.push_back(
              "korvand: the score was not kept: neither XDG_STATE_HOME nor HOME is usable");
        return lines;
      });
  // A game missing from the record file is a failure, said once above.
  const int result = status == 0 && kept.record_failed() ? kFailed : status;
  if (board.sender && board.sender->busy()) {
    // A request still in hand is not waited for: the run so far is saved.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
  }
  return result;
}

// --check: every game on the scripted host's virtual clock, at full speed.
// A kept game (`entry`, of rank `rank`) must also be what its replay gives.
int CheckReplay(const korvand::platform::Replay& replay,
                const std::optional<korvand::scores::KeptGame>& entry, int rank) {
  using korvand::run::GameCheck;
  if (replay.games.empty())
    std::printf("no games to check\n");
  const korvand::run::ReplayCheck check = korvand::run::CheckReplay(replay);
  int status = 0;
  for (std::size_t i = 0; i < check.games.size(); ++i) {
    const std::string line = korvand::run::OutcomeLine(i + 1, check.games[i]);
    if (check.games[i].verdict == GameCheck::Verdict::kDamaged) {
      std::fflush(stdout);
      std::fprintf(stderr, "korvand: %s\n", line.c_str());
      return kBadInput;
    }
    std::printf("%s\n", line.c_str());
    if (check.games[i].verdict == GameCheck::Verdict::kDiffers)
      status = kFailed;
  }
  if (entry) {
    const std::string difference = korvand::app::EntryDifference(rank, *entry, check);
    if (!difference.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "korvand: %s\n", difference.c_str());
      status = kFailed;
    }
  }
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "korvand: cannot write to standard output (%s)\n", std::strerror(errno));
    return kFailed;
  }
  return status;
}

// --check of a link: each game against what the link claims, whether its
// starts are the program's, and "verified" only when both hold.
int CheckLink(const korvand::platform::Replay& replay) {
  const korvand::run::SharedCheck check = korvand::run::CheckShared(replay);
  std::vector<std::string> lines = korvand::run::SharedCheckLines(check);
  std::string damaged;
  if (check.games.Damaged()) {
    damaged = lines.back();
    lines.pop_back();
  }
  for (const std::string& line : lines)
    std::printf("%s\n", line.c_str());
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "korvand: cannot write to standard output (%s)\n", std::strerror(errno));
    return kFailed;
  }
  if (!damaged.empty()) {
    std::fprintf(stderr, "korvand: %s\n", damaged.c_str());
    return kBadInput;
  }
  return check.Verified() ? 0 : kFailed;
}

// The games shown on the terminal at their own pace; what played
// differently from its recording is told afterwards.
int ShowReplay(const korvand::app::Options& options, const korvand::platform::Replay& replay) {
  korvand::run::ShownReplay shown;
  const int status = OnTerminal(
      options,
      [&](korvand::platform::Host& real) {
        korvand::run::ShowReplay(real, replay, shown);
        return 0;
      },
      [&] {
        std::vector<std::string> lines;
        for (const std::string& line : shown.told)
          lines.push_back("korvand: " + line);
        return lines;
      });
  if (shown.damaged)
    return kBadInput;
  return status == 0 && !shown.told.empty() ? kFailed : status;
}

int Replay(const korvand::app::Options& options) {
  std::string error;
  std::optional<korvand::scores::KeptGame> entry;
  const auto replay = korvand::app::LoadReplay(options.replay, error, &entry);
  if (!replay) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kBadInput;
  }
  if (!options.check)
    return ShowReplay(options, *replay);
  if (korvand::link::IsReplayLink(options.replay))
    return CheckLink(*replay);
  int rank = 0;
  (void)korvand::app::IsRank(options.replay, rank);
  return CheckReplay(*replay, entry, rank);
}

int Scores() {
  const auto directory = korvand::scores::ScoresDirectory();
  if (!directory) {
    std::fprintf(stderr,
                 "korvand: no scores are kept here: neither XDG_STATE_HOME nor HOME is usable\n");
    return kFailed;
  }
  // Each entry's replay is played again, to mark one edited by hand.
  return korvand::scores::PrintScores(*directory, stdout, korvand::app::MatchesItsReplay);
}

// The help or the version on standard output; a full or closed output is
// an error to tell, as nothing of the text reached anyone.
int PrintText(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
    return 0;
  std::fprintf(stderr, "korvand: cannot write to standard output (%s)\n", std::strerror(errno));
  return kFailed;
}

int Main(int argc, char** argv) {
  using korvand::app::Options;
  const Options options =
      korvand::app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case Options::Action::kHelp:
      return PrintText(korvand::app::kHelpText);
    case Options::Action::kVersion:
      return PrintText(korvand::app::kVersionText);
    case Options::Action::kUsageError:
      std::fprintf(stderr, "korvand: %s\nkorvand: %s", options.error.c_str(),
                   korvand::app::kUsageText);
      return kBadInput;
    case Options::Action::kScores:
      return Scores();
    case Options::Action::kSendPending:
      return korvand::app::SendPending();
    case Options::Action::kReplay:
      if (options.check)
        return Replay(options);
      break;
    case Options::Action::kPlay:
      break;
  }
  g_previous_terminate = std::set_terminate(TerminateRestoringTerminal);
  return options.action == Options::Action::kReplay ? Replay(options) : Play(options);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory that ran out anywhere ends in one line, never in an abort; the
  // terminal, if taken, was given back as the stack unwound.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "korvand: not enough memory\n");
    return kFailed;
  }
}
