/*
 * Sets a platform and a game to the recorded start, then runs the game with a feed that supplies
 * the recorded keys and a Checker that listens as the journal. The Checker writes its findings
 * straight into the outcome. The run is left by an exception: GameReplayed at the game-over
 * question, Diverged at a difference when asked to stop there, FeedRanDry when the keys run out,
 * or ProgramEnd.
 */
#include "app/replay/replay_game.h"

#include "app/replay/game_fields.h"
#include "game/game.h"
#include "game/operations.h"
#include "platform/platform.h"
#include "platform/recorded_feed.h"
#include "platform/replay_digest.h"

namespace korvand::replay {

namespace {

using platform::RecordedGame;

struct GameReplayed {};
struct Diverged {};

// Compares what the replayed game shows and sounds with the record.
class Checker final : public platform::KeyJournal {
 public:
  Checker(const RecordedGame& game, const platform::RecordedFeed& feed, ReplayOutcome& outcome,
          const ReplayOptions& options)
      : game_(game),
        feed_(feed),
        outcome_(outcome),
        stop_(options.stop_at_difference),
        keep_(options.keep_frame_digests),
        screens_(game.format) {}

  void FrameBegins(const platform::Screen& screen) override {
    // Frames count from 1, so frame 1 is compared with frame_digests[0].
    const long frame = ++outcome_.frames;
    const long recorded = platform::RecordedFrames(game_);
    // Without recorded digests only the number of frames can be checked, and the digest is
    // computed only if it is to be kept.
    const bool compared = frame <= recorded && !game_.frame_digests.empty();
    // The digester follows the screen's changes: one digest a frame at most.
    const std::uint64_t digest = compared || keep_ ? screens_.Digest(screen) : 0;
    if (keep_)
      outcome_.frame_digests.push_back(digest);
    if (frame > recorded) {
      Differ("the game goes on past its " + std::to_string(recorded) + " recorded frames");
    } else if (compared && digest != game_.frame_digests[frame - 1]) {
      // Must come before Differ, which clears matched: a later differing frame then leaves the
      // first one's number alone.
      if (outcome_.matched)
        outcome_.differing_frame = frame;
      Differ("frame " + std::to_string(frame) + " differs");
    }
  }
  void ToneQueued(long step, const platform::Tone& tone) override { tones_.Tone(step, tone); }
  void SoundStopped(long step) override { tones_.Stop(step); }

  void GameOverShown(const platform::Screen& screen, float score) override {
    outcome_.score = static_cast<long>(score);
    const long recorded = platform::RecordedFrames(game_);
    // The checks form one chain, so a single cause is told: a wrong frame count hides the screen,
    // score and tone mismatches that may follow from it.
    if (outcome_.frames != recorded) {
      Differ("the game ends after " + std::to_string(outcome_.frames) + " frames, not " +
             std::to_string(recorded));
    } else if (screens_.Digest(screen) != game_.game_over_digest) {
      Differ("the game-over screen differs");
    } else if (outcome_.score != game_.score) {
      Differ("the score is " + std::to_string(outcome_.score) + ", not " +
             std::to_string(game_.score));
    } else if (tones_.count() != game_.tones || tones_.value() != game_.tone_digest) {
      Differ("the tones differ");
    } else if (feed_.unused() != 0) {
      Differ(std::to_string(feed_.unused()) + " recorded keys were never taken");
    }
    // Reached after a difference too when stop_ is false, as Differ then returns; the throw is
    // what gets out of PlayGame.
    throw GameReplayed{};
  }

  // The first difference is the one told.
  void Note(const std::string& what) {
    if (outcome_.matched) {
      outcome_.matched = false;
      outcome_.difference = what;
    }
  }
  void Differ(const std::string& what) {
    Note(what);
    if (stop_)
      throw Diverged{};
  }

 private:
  const RecordedGame& game_;
  const platform::RecordedFeed& feed_;
  ReplayOutcome& outcome_;
  bool stop_;
  bool keep_;
  platform::ToneDigest tones_;
  platform::ScreenDigester screens_;
};

}  // namespace

ReplayOutcome ReplayGame(platform::Host& host, const RecordedGame& recorded,
                         const ReplayOptions& options) {
  ReplayOutcome outcome;
  platform::Platform platform(
      host, {.frames_per_second = recorded.frames_per_second, .alt_keys = recorded.alt_keys});
  game::Game game(platform);
  // Setting the start up passes step boundaries: no key may come meanwhile.
  platform::EmptyFeed nothing;
  platform.SetFeed(&nothing);
  // The three steps run in this order and stop at the first that fails; the game is not played
  // from a partly restored start.
  if (!RestoreFields(game, recorded.fields) ||
      !game::BindTrappedKeys(game, recorded.carried.keyboard.bound) ||
      !platform.Restore(recorded.carried)) {
    outcome.usable = false;
    outcome.matched = false;
    outcome.difference = "its start cannot be set up";
    return outcome;
  }
  platform::RecordedFeed feed(recorded.keys, recorded.seconds);
  Checker checker(recorded, feed, outcome, options);
  // The recorded keys and the checker are attached only now, so the setup can neither use up a key
  // nor count as a frame.
  platform.SetFeed(&feed);
  platform.SetJournal(&checker);
  try {
    // The checker ends the game at its game-over question.
    game::PlayGame(game);
  } catch (const GameReplayed&) {
    if (options.linger > 0) {
      host.Present(platform.screen());
      const platform::Micros until = host.Now() + options.linger;
      // Wait may return before the deadline, so the clock decides when the time is over.
      while (host.Now() < until)
        host.Wait(until);
    }
  } catch (const Diverged&) {
  } catch (const platform::FeedRanDry&) {
    checker.Note("the game waits for a key the record does not have");
  } catch (const platform::ProgramEnd& end) {
    // Status 255 is reported as a failure of the replayed game; any other end goes on to the
    // caller. Note keeps an earlier difference if there is one.
    if (end.status == 255)
      checker.Note("the game fails: " + end.report);
    else
      throw;
  }
  return outcome;
}

}  // namespace korvand::replay
