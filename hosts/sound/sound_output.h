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
  using Clock = std::function<platform::Micros()>;  // the host's monotonic clock

  virtual ~SoundOutput() = default;

  // A silent output (for --mute, and whenever the device cannot be had).
  static std::unique_ptr<SoundOutput> Silent();
  // Starts opening the sound device beside the caller and returns at once;
  // falls back to silence when the device cannot be opened.
  static std::unique_ptr<SoundOutput> OpenDevice(Clock clock);

  virtual void Play(const platform::Tone& tone) = 0;  // appended in order of start
  virtual void Stop() = 0;                            // silence now, forget the schedule
  // Suspend: stop producing sound. The host clock leaves the time away out,
  // so after Resume the schedule plays on from where it stopped.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The host is about to block waiting for a key with no deadline: the
  // device closes once the schedule has played out (and a little later, so
  // typing a line does not open and close it at every key), until the next
  // Play or Active.
  virtual void Idle() = 0;
  // The host waits with a deadline again (play has begun, or a key ended an
  // idle wait): the device opens now, so the next tone need not wait for it.
  // Without this call the device opens at the next Play, and that tone's
  // first moments may be lost to the opening.
  virtual void Active() {}
  // Why sound could not be had, or empty; valid once the run is over.
  virtual std::string UnavailableReason() const = 0;
};

}  // namespace korvand::hosts
