/*
 * Lets the game run without sound: every tone and control call is accepted and dropped, so callers
 * need no separate silent path. OpenDevice ignores its clock and returns the same kind of object.
 */
#include "hosts/real/audio_output.h"

namespace korvand::hosts {

namespace {

class SilentOutput final : public AudioOutput {
 public:
  void Play(const platform::Tone&) override {}
  void Stop() override {}
  void Pause() override {}
  void Resume() override {}
  void Idle() override {}
  std::string UnavailableReason() const override { return {}; }
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Silent() { return std::make_unique<SilentOutput>(); }

// Replaced by the SDL device.
std::unique_ptr<AudioOutput> AudioOutput::OpenDevice(Clock) { return Silent(); }

}  // namespace korvand::hosts
