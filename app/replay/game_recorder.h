// Records each game of a run as the platform plays it: what it starts
// from, its keys where the platform took them, a digest of the screen as
// each frame begins and of its tones, its score.
#pragma once

#include <functional>

#include "game/game.h"
#include "platform/platform.h"
#include "platform/replay_digest.h"
#include "platform/replay_file.h"

namespace korvand::replay {

class GameRecorder final : public platform::KeyJournal {
 public:
  // Listens to `platform` until destroyed.
  GameRecorder(platform::Platform& platform, const game::Game& game,
               const platform::PlatformOptions& options);
  ~GameRecorder() override;
  GameRecorder(const GameRecorder&) = delete;
  GameRecorder& operator=(const GameRecorder&) = delete;

  // Called with each game that reached its game-over question.
  std::function<void(const platform::RecordedGame&)> on_game_over;

  void GameBegins() override;
  void TimeOfDayRead(platform::Micros time_of_day) override;
  void KeyTaken(platform::KeyPosition position, platform::Key key) override;
  void FrameBegins(const platform::Screen& screen) override;
  void ToneQueued(long step, const platform::Tone& tone) override;
  void SoundStopped(long step) override;
  void GameOverShown(const platform::Screen& screen, float score) override;

 private:
  platform::Platform& platform_;
  const game::Game& game_;
  platform::PlatformOptions options_;
  bool in_game_ = false;
  bool seconds_read_ = false;
  platform::RecordedGame current_;
  platform::ToneDigest tones_;
  platform::ScreenDigester screens_{platform::kReplayVersion};
};

// The seconds of a time of day as the clock shows them.
[[nodiscard]] int SecondsOf(platform::Micros time_of_day);

}  // namespace korvand::replay
