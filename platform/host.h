// The seam between the platform services and the outside world. Everything
// the platform needs from a machine goes through this interface: the real
// terminal host, the scripted test host and the web page's host implement
// it, and hosts that wrap another (ForwardingHost: the replay's show, the
// run's keeper of ended games) change one thing of it.
#pragma once

#include <optional>

#include "platform/key.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "platform/tone.h"

namespace korvand::platform {

class Host {
 public:
  virtual ~Host() = default;

  // Show the screen model. Called before every wait and at least once a
  // frame; a host sends only what changed since the last call.
  virtual void Present(const Screen& screen) = 0;

  // Block until `deadline` on the monotonic clock or until a key is
  // available, whichever comes first. Never spins; kForever waits for a key.
  virtual void Wait(Micros deadline) = 0;

  // The next key that has already arrived, without waiting.
  virtual std::optional<Key> TakeKey() = 0;

  // Monotonic time. A host that pauses the game (suspend, a terminal too
  // small) leaves the paused time out, so every deadline moves with it.
  virtual Micros Now() = 0;

  // Local time of day, microseconds since midnight.
  virtual Micros TimeOfDay() = 0;

  // Append a tone to the sound schedule; tones arrive in order of start.
  virtual void SoundPlay(const Tone& tone) = 0;

  // Silence at once and forget every scheduled tone.
  virtual void SoundStop() = 0;

  // The platform's fatal report ("Illegal function call ..."): shown where
  // the user can read it, then "Hit any key to return to system" and a key
  // wait unless the output is redirected.
  virtual void ReportFatal(const char* report) = 0;

  // A frame of the run begins (1, 2, ...). The scripted host presses keys
  // at chosen frames and records each frame; the page's host names its
  // screen "play" from it.
  virtual void FrameBegins(long frame) { (void)frame; }

  // Every EventCheck, between any two operations of the game. The real
  // host acts on a signal noted since the last one (Ctrl-C, a resize), so
  // the game answers it even in a long run of steps with no wait; the
  // scripted host lets a test press a key at an exact boundary.
  virtual void StepBoundary() {}

  // A game begins (as its set-up starts), and it has reached its game-over
  // question with `score`: the page's host names its screens from them, and
  // tests answer the question at once. Nothing a host does here may change a
  // screen or a sound.
  virtual void GameBegins() {}
  virtual void GameOverShown(float score) { (void)score; }
};

}  // namespace korvand::platform
