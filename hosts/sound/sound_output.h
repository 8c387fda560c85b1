// The sound card side of the real host: plays the platform's tone schedule
// as band-limited square waves through SDL2's audio subsystem. The schedule
// is the truth; the device only renders it, and a missing device changes
// nothing about the game's timing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/time.h"
#include "platform/tone.h"

namespace korvand::hosts {

class SoundOutput {
 public:
  // The host's monotonic clock; called on the game thread only.
  using Clock = std::function<platform::Micros()>;

  virtual ~SoundOutput() = default;

  virtual void Play(const platform::Tone& tone) = 0;  // appended in order of start
  virtual void Stop() = 0;                            // silence now, forget the schedule
  // Suspend: stop producing sound. The host clock leaves the time away out,
  // so after Resume the schedule plays on from where it stopped.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The host is about to wait: until `deadline` on its clock, or for a key
  // alone (platform::kForever). A wait with a deadline (play) keeps the
  // device open, so no tone of play waits for an open; a wait for a key
  // lets it close once the schedule has played out, and a little later.
  virtual void BeforeWait(platform::Micros deadline) = 0;
  // Why sound could not be had, or empty; valid once the run is over.
  virtual std::string UnavailableReason() const = 0;
};

}  // namespace korvand::hosts
