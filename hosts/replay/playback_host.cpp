/*
 * Plays a show through an inner host, on a clock that stands still during a pause. Deadlines and
 * tone starts are turned into the inner host's time on the way in, and Now turns its time back.
 * Player keys are consumed in waits and at step boundaries, as controls.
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
    // kForever is a marker, not a time, so it passes unconverted.
    inner().Wait(deadline == platform::kForever ? deadline : clock_.Other(deadline));
    TakeControlKeys();
  }
}

std::optional<platform::Key> PlaybackHost::TakeKey() {
  return std::nullopt;
}

Micros PlaybackHost::Now() {
  return clock_.Read(inner().Now());
}

void PlaybackHost::SoundPlay(const platform::Tone& tone) {
  platform::Tone moved = tone;
  moved.start = clock_.Other(moved.start);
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
    if (!clock_.held()) {
      static_cast<void>(clock_.Hold(inner().Now()));
      inner().SoundStop();  // a pause is silent; what was queued is given up
    } else {
      static_cast<void>(clock_.Release(inner().Now()));
    }
    if (on_pause_)
      on_pause_(clock_.held());
  }
}

void PlaybackHost::HoldWhilePaused() {
  while (clock_.held()) {
    // No deadline can fall due on a held clock, so it takes a key to end the pause.
    inner().Wait(platform::kForever);
    TakeControlKeys();
  }
}

}  // namespace korvand::hosts
