// A host for tests: a virtual clock that moves only in waits, keys scripted
// at virtual times, at frames or at step boundaries, and a record of what
// was shown and sounded. A whole game runs in milliseconds, the same way
// every time.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace korvand::hosts {

using platform::Key;
using platform::Micros;
using platform::Screen;
using platform::Tone;

// Thrown by Wait when the program waits for a key that the script will
// never press: the scripted run is over.
struct ScriptEnded {};

class ScriptedHost : public platform::Host {
 public:
  // `time_of_day`: the local time when the run starts, microseconds since midnight.
  explicit ScriptedHost(Micros time_of_day = ((10 * 60 + 15) * 60 + 7) * Micros{1'000'000});

  // Scripting keys.
  void PressAt(Micros time, Key key);               // arrives when the virtual clock reaches `time`
  void PressAtFrame(long frame, Key key);           // arrives as that frame begins
  void Press(Key key);                              // arrives at once
  void TypeAt(Micros time, std::string_view text);  // one key per byte, all at `time`
  // Called at every step boundary, before the keys are taken; a test may
  // Press() from it to put a key at an exact boundary.
  void OnStepBoundary(std::function<void()> hook) { boundary_hook_ = std::move(hook); }
  // Called as each frame begins, with the screen as the previous frame left it.
  void OnFrame(std::function<void(long frame)> hook) { frame_hook_ = std::move(hook); }
  // Called as the game tells its host that a game's game-over question is
  // on the screen, with the score: a test answers the question from here,
  // not by reading its words.
  void OnGameOverShown(std::function<void(float score)> hook) { game_over_hook_ = std::move(hook); }
  // Keep a copy of every screen presented (off by default).
  void RecordScreens(bool on) { record_screens_ = on; }

  // What happened.
  struct Shown {
    Micros time;
    long frame;  // frames begun so far
    Screen screen;
  };
  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<Tone>& tones() const { return tones_; }
  const std::vector<Micros>& sound_stops() const { return sound_stops_; }
  const std::string& fatal_report() const { return fatal_report_; }
  long waits() const { return waits_; }
  long presents() const { return presents_; }
  long frame() const { return frame_; }
  long game_overs_shown() const { return game_overs_shown_; }

  // Host.
  void Present(const Screen& screen) override;
  void Wait(Micros deadline) override;
  std::optional<Key> TakeKey() override;
  Micros Now() override { return now_; }
  Micros TimeOfDay() override;
  void SoundPlay(const Tone& tone) override { tones_.push_back(tone); }
  void SoundStop() override { sound_stops_.push_back(now_); }
  void ReportFatal(const char* report) override { fatal_report_ = report; }
  void FrameBegins(long frame) override;
  void StepBoundary() override;
  void GameOverShown(float score) override;

 private:
  struct Timed {
    Micros time;
    Key key;
  };
  struct Framed {
    long frame;
    Key key;
  };

  Micros now_ = 0;
  Micros start_time_of_day_;
  long frame_ = 0;
  long waits_ = 0;
  long presents_ = 0;
  long game_overs_shown_ = 0;
  bool record_screens_ = false;
  std::deque<Key> ready_;
  std::vector<Timed> timed_;  // kept sorted by time, stable
  std::vector<Framed> framed_;
  std::function<void()> boundary_hook_;
  std::function<void(long)> frame_hook_;
  std::function<void(float)> game_over_hook_;
  std::vector<Shown> shown_;
  std::vector<Tone> tones_;
  std::vector<Micros> sound_stops_;
  std::string fatal_report_;
};

}  // namespace korvand::hosts
