/*
 * Keeps a show clock that trails the inner host's by the total time paused. Finite deadlines and
 * tone starts passed inward gain that lag, and Now takes it off. Waits and step boundaries drain
 * the inner host's keys, which can only toggle the pause or end the show.
 */
#include "hosts/replay/playback_host.h"

#include "platform/program_end.h"

namespace korvand::hosts {

using platform::Micros;

void PlaybackHost::Wait(Micros deadline) {
  for (;;) {
    HoldWhilePaused();
    if (Now() >= deadline)
      return;
    // With 2 s paused so far, a deadline of 10 s waits until 12 s on the inner clock.
    inner().Wait(deadline == platform::kForever ? deadline : deadline + paused_for_);
    TakeControlKeys();
  }
}

std::optional<platform::Key> PlaybackHost::TakeKey() {
  return std::nullopt;
}

Micros PlaybackHost::Now() {
  return (paused_ ? pause_began_ : inner().Now()) - paused_for_;
}

void PlaybackHost::SoundPlay(const platform::Tone& tone) {
  platform::Tone moved = tone;
  moved.start += paused_for_;
  inner().SoundPlay(moved);
}

// Also between waits, so that an unpaced show answers its keys.
void PlaybackHost::StepBoundary() {
  inner().StepBoundary();
  TakeControlKeys();
  HoldWhilePaused();
}

void PlaybackHost::TakeControlKeys() {
  while (const auto key = inner().TakeKey()) {
    if (*key == platform::keys::kEscape || *key == platform::Key::Char('q') ||
        *key == platform::Key::Char('Q'))
      throw platform::ProgramEnd{0, ""};
    if (*key != platform::keys::kSpace)
      continue;
    if (!paused_) {
      paused_ = true;
      pause_began_ = inner().Now();
      inner().SoundStop();  // a pause is silent; what was queued is given up
    } else {
      paused_ = false;
      // A first pause from inner 10 s to 13 s adds 3 s, so Now goes on from 10 s without a jump.
      paused_for_ += inner().Now() - pause_began_;
    }
  }
}

void PlaybackHost::HoldWhilePaused() {
  while (paused_) {
    inner().Wait(platform::kForever);
    TakeControlKeys();
  }
}

}  // namespace korvand::hosts
