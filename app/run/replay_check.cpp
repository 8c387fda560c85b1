/*
 * Plays recorded games again one after another and turns each outcome into a verdict and a line of
 * text. Text input is parsed first, and a text that cannot be read gives a check with a problem
 * and no games. CheckOf compares nothing itself: it translates what ReplayGame found, so that a
 * shown replay can be judged by the same rules.
 */
#include "app/run/replay_check.h"

#include <algorithm>

#include "app/run/replay_text.h"
#include "hosts/scripted/scripted_host.h"

namespace korvand::run {

bool ReplayCheck::AsRecorded() const {
  // std::all_of is true of an empty list, so a replay without games has to be ruled out
  // separately.
  return problem.empty() && !games.empty() &&
         std::all_of(games.begin(), games.end(), [](const GameCheck& game) {
           return game.verdict == GameCheck::Verdict::kAsRecorded;
         });
}

bool ReplayCheck::Damaged() const {
  // Looking at the last game is enough because CheckReplay stops right after adding a damaged one.
  return !games.empty() && games.back().verdict == GameCheck::Verdict::kDamaged;
}

GameCheck CheckOf(const platform::RecordedGame& recorded, const replay::ReplayOutcome& outcome) {
  GameCheck game;
  // `usable` is tested before `matched`, so a game that could not be set up is damaged whatever
  // `matched` says.
  if (!outcome.usable)
    game.verdict = GameCheck::Verdict::kDamaged;
  else if (!outcome.matched)
    game.verdict = GameCheck::Verdict::kDiffers;
  game.score = outcome.score;
  game.frames = outcome.frames;
  game.recorded_score = recorded.score;
  game.recorded_frames = platform::RecordedFrames(recorded);
  game.differing_frame = outcome.differing_frame;
  game.difference = outcome.difference;
  return game;
}

ReplayCheck CheckReplay(const platform::Replay& replay) {
  ReplayCheck check;
  for (const platform::RecordedGame& recorded : replay.games) {
    // Each game gets a new host, so no host state carries over from the game before.
    hosts::ScriptedHost host;
    check.games.push_back(CheckOf(recorded, replay::ReplayGame(host, recorded)));
    if (check.games.back().verdict == GameCheck::Verdict::kDamaged)
      break;
  }
  return check;
}

ReplayCheck CheckReplayText(std::string_view text, std::string_view name) {
  ReplayText read = ReadReplayText(text, name);
  if (!read.replay)
    return ReplayCheck{.problem = std::move(read.problem), .games = {}};
  return CheckReplay(*read.replay);
}

std::string OutcomeLine(std::size_t number, const GameCheck& game) {
  const std::string name = "game " + std::to_string(number);
  switch (game.verdict) {
    case GameCheck::Verdict::kAsRecorded:
      return name + ": score " + std::to_string(game.score) + " in " + std::to_string(game.frames) +
             " frames: as recorded";
    case GameCheck::Verdict::kDiffers:
      // A game that differs stops where it does: the score told is the record's.
      return name + ": recorded score " + std::to_string(game.recorded_score) + " in " +
             std::to_string(game.recorded_frames) + " frames: differs: " + game.difference;
    case GameCheck::Verdict::kDamaged:
      break;
  }
  return "the replay is damaged: " + name + ": " + game.difference;
}

}  // namespace korvand::run
