// A host that hands every call to another: the base of the decorators that
// change one thing about a host and leave the rest as it is.
#pragma once

#include "platform/host.h"

namespace korvand::hosts {

class ForwardingHost : public platform::Host {
 public:
  explicit ForwardingHost(platform::Host& inner) : inner_(inner) {}

  void Present(const platform::Screen& screen) override { inner_.Present(screen); }
  void Wait(platform::Micros deadline) override { inner_.Wait(deadline); }
  std::optional<platform::Key> TakeKey() override { return inner_.TakeKey(); }
  platform::Micros Now() override { return inner_.Now(); }
  platform::Micros TimeOfDay() override { return inner_.TimeOfDay(); }
  void SoundPlay(const platform::Tone& tone) override { inner_.SoundPlay(tone); }
  void SoundStop() override { inner_.SoundStop(); }
  void ReportFatal(const char* report) override { inner_.ReportFatal(report); }
  void FrameBegins(long frame) override { inner_.FrameBegins(frame); }
  void StepBoundary() override { inner_.StepBoundary(); }
  void GameBegins() override { inner_.GameBegins(); }
  void GameOverShown(float score) override { inner_.GameOverShown(score); }

 protected:
  platform::Host& inner() { return inner_; }

 private:
  platform::Host& inner_;
};

}  // namespace korvand::hosts
