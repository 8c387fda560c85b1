// A recorded game shown on a real host at its own pace. The game's keys
// come from the record, so the player's keys steer nothing: Escape or q
// ends the show, Space pauses it and goes on, with the clock held meanwhile.
#pragma once

#include <functional>
#include <utility>

#include "hosts/forwarding/forwarding_host.h"
#include "platform/held_clock.h"

namespace korvand::hosts {

// Told whenever the show is paused (true) or goes on (false), so the host
// can say so beside the picture.
using PauseListener = std::function<void(bool paused)>;

class PlaybackHost final : public ForwardingHost {
 public:
  explicit PlaybackHost(platform::Host& inner, PauseListener on_pause = {})
      : ForwardingHost(inner), on_pause_(std::move(on_pause)) {}

  void Wait(platform::Micros deadline) override;
  std::optional<platform::Key> TakeKey() override;
  platform::Micros Now() override;
  void SoundPlay(const platform::Tone& tone) override;
  void StepBoundary() override;

  [[nodiscard]] bool paused() const { return clock_.held(); }

 private:
  // Acts on the keys that came; throws ProgramEnd (status 0) for Escape or q.
  void TakeControlKeys();
  void HoldWhilePaused();

  platform::HeldClock clock_;  // the inner clock, held while paused
  PauseListener on_pause_;
};

}  // namespace korvand::hosts
