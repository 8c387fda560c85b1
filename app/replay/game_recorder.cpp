/*
 * Builds one RecordedGame at a time from the platform's journal calls. GameBegins starts it afresh
 * with the options, the carried state and the game's fields; the calls that follow add keys, frame
 * digests and tones, and GameOverShown completes it and passes it to on_game_over. Calls outside a
 * game are ignored, as in_game_ is set only between those two.
 */
#include "app/replay/game_recorder.h"

#include "app/replay/game_fields.h"

namespace korvand::replay {

int SecondsOf(platform::Micros time_of_day) {
  using platform::kMicrosPerSecond;
  // Rounds to the nearest second before wrapping: 59.6 s becomes 60.1, is cut to 60 and gives 0.
  return static_cast<int>((time_of_day + kMicrosPerSecond / 2) / kMicrosPerSecond % 60);
}

GameRecorder::GameRecorder(platform::Platform& platform, const game::Game& game,
                           const platform::PlatformOptions& options)
    : platform_(platform), game_(game), options_(options) {
  platform_.SetJournal(this);
}

GameRecorder::~GameRecorder() {
  platform_.SetJournal(nullptr);
}

void GameRecorder::GameBegins() {
  in_game_ = true;
  seconds_read_ = false;
  tones_ = {};
  current_ = platform::RecordedGame{};
  current_.frames_per_second = options_.frames_per_second;
  current_.alt_keys = options_.alt_keys;
  current_.carried = platform_.Carried();
  current_.fields = SaveFields(game_.state());
}

void GameRecorder::TimeOfDayRead(platform::Micros time_of_day) {
  // Only a game's first reading is kept, since the record holds a single seconds value.
  if (in_game_ && !seconds_read_) {
    seconds_read_ = true;
    current_.seconds = SecondsOf(time_of_day);
  }
}

void GameRecorder::KeyTaken(platform::KeyPosition position, platform::Key key) {
  if (in_game_)
    current_.keys.push_back({position, key});
}

void GameRecorder::FrameBegins(const platform::Screen& screen) {
  if (in_game_)
    current_.frame_digests.push_back(screens_.Digest(screen));
}

void GameRecorder::ToneQueued(long step, const platform::Tone& tone) {
  if (in_game_)
    tones_.Tone(step, tone);
}

void GameRecorder::SoundStopped(long step) {
  if (in_game_)
    tones_.Stop(step);
}

void GameRecorder::GameOverShown(const platform::Screen& screen, float score) {
  if (!in_game_)
    return;  // the same question again, after F1 on it
  in_game_ = false;
  current_.game_over_digest = screens_.Digest(screen);
  current_.tones = tones_.count();
  current_.tone_digest = tones_.value();
  current_.score = static_cast<long>(score);
  if (on_game_over)
    on_game_over(current_);
}

}  // namespace korvand::replay
