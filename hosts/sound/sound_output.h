// Where the real host's sound goes: the platform's tone schedule, played on
// the host's clock. The schedule is the truth; an output only renders it, and
// a missing device changes nothing about the game's timing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/time.h"
#include "platform/tone.h"

namespace korvand::hosts {

class SoundOutput {
 public:
  // The host's monotonic clock. An output calls it only on the game thread
  // (from its factory and its methods), never from a thread of its own or an
  // audio callback, so the clock needs no lock.
  using Clock = std::function<platform::Micros()>;

  virtual ~SoundOutput() = default;

  virtual void Play(const platform::Tone& tone) = 0;  // appended in order of start
  virtual void Stop() = 0;                            // silence now, forget the schedule
  // The host's clock is held (suspend, terminal too small): no sound until
  // Resume, after which the schedule plays on from where it stopped.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The host is about to wait: until `deadline` on its clock, or for a key
  // alone (platform::kForever). The device's open/close policy lives behind
  // this call: a wait with a deadline (play) keeps the device open so no
  // tone waits for an open; a wait for a key lets it close once the
  // schedule has played out (and a little later). Called before every wait,
  // so it costs next to nothing when nothing changes.
  virtual void BeforeWait(platform::Micros deadline) = 0;
  // Why sound could not be had, or empty; valid once the run is over.
  virtual std::string UnavailableReason() const = 0;
  // The run is over and the program exits right after: the output ends its
  // sound, but need not wait long for a sound system to close, as the
  // process's exit ends whatever is left. Nothing else is called afterwards.
  virtual void EndBeforeExit() {}
  // The same where a signal ended the run: the sound stops with the
  // process, and nothing waits for its sound system at all.
  virtual void LeaveBeforeExit() { EndBeforeExit(); }
};

}  // namespace korvand::hosts
