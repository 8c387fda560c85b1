/*
 * Turns a replay text into a verdict and, when it is accepted, one checked game for each recorded
 * one. The cheap bounds on games and frames come before any playing; then each game runs on a
 * fresh host under one deadline for the whole run, and the starts are judged last, over the replay
 * as a whole. Giving a compact game its full form uses the same bounded host, with a time budget
 * of its own.
 */
#include "board/run_check.h"

#include <chrono>

#include "app/replay/replay_game.h"
#include "app/run/replay_check.h"
#include "app/run/start_check.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/program_end.h"
#include "platform/replay_compact.h"
#include "platform/replay_file.h"

namespace korvand::board {

namespace {

using Clock = std::chrono::steady_clock;

// Thrown from within a step to abandon a game midway; CheckRun and FullReplay each catch it.
struct OutOfTime {};

// The scripted host, stopped when a run's wall-clock budget is spent: a
// game's frames are bounded, but its steps between frames are not counted.
class BoundedHost final : public hosts::ScriptedHost {
 public:
  explicit BoundedHost(Clock::time_point deadline) : deadline_(deadline) {}
  void StepBoundary() override {
    // The clock is read once in 1024 steps, when the low ten bits of the count are zero, so an
    // overrun may be noticed up to 1023 steps late.
    if ((++steps_ & 1023) == 0 && Clock::now() > deadline_)
      throw OutOfTime{};
    ScriptedHost::StepBoundary();
  }

 private:
  Clock::time_point deadline_;
  long steps_ = 0;
};

// The start and the keys of a game, written as the format writes them, so
// the same game brought by any run reads the same.
std::string StartAndKeys(const platform::RecordedGame& game) {
  // What the playing produced is cleared and what was put in stays. Two recordings that differ in
  // the cleared fields alone give one text, and so one digest once the service hashes it.
  platform::RecordedGame bare = game;
  bare.format = platform::kReplayVersion;  // the screen digests' version is no part of the game
  bare.frame_digests.clear();
  bare.frames = 0;
  bare.game_over_digest = 0;
  bare.tones = 0;
  bare.tone_digest = 0;
  bare.score = 0;
  return platform::WriteReplay({.games = {bare}});
}

}  // namespace

std::vector<int> ReadableFormats() {
  std::vector<int> formats;
  for (int version = 1; version <= platform::kReplayVersion; ++version)
    formats.push_back(version);
  return formats;
}

RunCheck CheckRun(std::string_view text, const CheckLimits& limits) {
  RunCheck check;
  platform::ReplayReading reading = platform::ReadReplay(text);
  if (!reading.replay) {
    check.verdict = reading.problem == platform::ReplayProblem::kNewerVersion
                        ? Verdict::kUnreadFormat
                        : Verdict::kNotAReplay;
    check.detail = platform::DescribeProblem(reading, "the replay");
    return check;
  }
  const platform::Replay& replay = *reading.replay;
  if (replay.games.empty()) {
    check.verdict = Verdict::kNotAReplay;
    check.detail = "the replay holds no game";
    return check;
  }
  if (static_cast<std::int64_t>(replay.games.size()) > limits.max_games) {
    check.verdict = Verdict::kTooManyGames;
    check.detail = "the run has " + std::to_string(replay.games.size()) + " games, more than " +
                   std::to_string(limits.max_games);
    return check;
  }
  // Every game's recorded length is tested before the first is played, so an overlong game at the
  // end of a run costs no simulation.
  for (std::size_t i = 0; i < replay.games.size(); ++i) {
    const std::int64_t frames = platform::RecordedFrames(replay.games[i]);
    if (frames > limits.max_frames) {
      check.verdict = Verdict::kTooManyFrames;
      check.detail = "game " + std::to_string(i + 1) + " records " + std::to_string(frames) +
                     " frames, more than the clock allows (" + std::to_string(limits.max_frames) +
                     ")";
      return check;
    }
  }
  const bool compact = text.starts_with(platform::kCompactMagic);
  // Set once for all games: with a budget of 10 000 ms and a first game that takes 7 s, the others
  // share the 3 s left.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(limits.max_milliseconds);
  for (std::size_t i = 0; i < replay.games.size(); ++i) {
    const platform::RecordedGame& game = replay.games[i];
    const std::string which = "game " + std::to_string(i + 1) + ": ";
    run::GameCheck played;
    try {
      BoundedHost host(deadline);
      played = run::CheckOf(game, replay::ReplayGame(host, game));
    } catch (const OutOfTime&) {
      check.verdict = Verdict::kTooSlow;
      check.detail = which + "the re-simulation ran out of time";
      return check;
    } catch (const platform::ProgramEnd&) {
      check.verdict = Verdict::kDiffers;
      check.detail = which + "the game ends the program";
      return check;
    }
    if (played.verdict == run::GameCheck::Verdict::kDamaged) {
      check.verdict = Verdict::kNotMade;
      check.detail = which + played.difference;
      return check;
    }
    if (played.verdict == run::GameCheck::Verdict::kDiffers) {
      check.verdict = Verdict::kDiffers;
      check.detail = which + played.difference;
      return check;
    }
    // Written as a replay of one game, the form FullReplay asks for when it is compact.
    const platform::Replay alone{{game}};
    check.games.push_back(
        {.score = played.score,
         .frames = played.frames,
         .frames_per_second = game.frames_per_second,
         .start_and_keys = StartAndKeys(game),
         .replay = compact ? platform::WriteCompactReplay(alone) : platform::WriteReplay(alone)});
  }
  // Every game plays as recorded; each must also start as the program starts it.
  const run::StartVerdict starts = run::CheckStarts(replay);
  if (!starts.made) {
    check.verdict = Verdict::kNotMade;
    check.detail = "game " + std::to_string(starts.game) + ": " + starts.difference;
    // The list is complete by now and is emptied with the refusal. The returns inside the loop
    // leave the games before the failing one in it, so a caller must go by the verdict, not by the
    // list.
    check.games.clear();
  }
  return check;
}

std::optional<std::string> FullReplay(std::string_view text, std::int64_t max_milliseconds) {
  if (!text.starts_with(platform::kCompactMagic))
    return std::string(text);
  const platform::ReplayReading reading = platform::ReadReplay(text);
  if (!reading.replay || reading.replay->games.size() != 1)
    return std::nullopt;
  platform::RecordedGame game = reading.replay->games.front();
  replay::ReplayOutcome played;
  try {
    BoundedHost host(Clock::now() + std::chrono::milliseconds(max_milliseconds));
    played = replay::ReplayGame(host, game, {.keep_frame_digests = true});
  } catch (const OutOfTime&) {
    return std::nullopt;
  } catch (const platform::ProgramEnd&) {
    return std::nullopt;
  }
  // The digests written in below come from this playing, so they are used only when it was usable
  // and matched the record.
  if (!played.usable || !played.matched)
    return std::nullopt;
  game.frame_digests = std::move(played.frame_digests);
  game.frames = 0;
  return platform::WriteReplay({.games = {game}});
}

}  // namespace korvand::board
