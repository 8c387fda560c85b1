// Where the platform took each key, counted so that the count is the same
// however often a wait wakes: the step boundaries since the game began, and
// which of the step's take points took it. A recorder watches the platform
// through KeyJournal; a replay feeds it through KeyFeed instead of the host.
#pragma once

#include <optional>

#include "platform/key.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "platform/tone.h"

namespace korvand::platform {

// The take points of a step, in the order they come within it.
enum class KeySite {
  kBoundary,  // at the step boundary, before a due handler runs
  kWait,      // in the step's wait: a line input, a foreground sound, or a
              // frame wait that a key ended before the frame was due
  kFrame,     // as a frame began, late keys of its wait included
};

struct KeyPosition {
  long step = 0;  // step boundaries since the game began
  KeySite site = KeySite::kBoundary;
  friend constexpr bool operator==(KeyPosition, KeyPosition) = default;
};

// Everything a game's record depends on or shows, as the platform meets it.
class KeyJournal {
 public:
  virtual ~KeyJournal() = default;
  virtual void GameBegins() {}
  virtual void TimeOfDayRead(Micros time_of_day) { (void)time_of_day; }
  virtual void KeyTaken(KeyPosition position, Key key) {
    (void)position;
    (void)key;
  }
  // The screen as the frame begins, which the previous frame left.
  virtual void FrameBegins(const Screen& screen) { (void)screen; }
  virtual void ToneQueued(long step, const Tone& tone) {
    (void)step;
    (void)tone;
  }
  virtual void SoundStopped(long step) { (void)step; }
  virtual void GameOverShown(const Screen& screen, float score) {
    (void)screen;
    (void)score;
  }
};

// The keys and the time of day of a recorded game, in place of the host's.
class KeyFeed {
 public:
  virtual ~KeyFeed() = default;
  // The next recorded key, if it was taken at `position`.
  virtual std::optional<Key> Take(KeyPosition position) = 0;
  [[nodiscard]] virtual bool Has(KeyPosition position) const = 0;
  [[nodiscard]] virtual Micros TimeOfDay() const = 0;
};

// Thrown when a replayed game waits for a key its record does not have: the
// record and the game have parted.
struct FeedRanDry {};

}  // namespace korvand::platform
