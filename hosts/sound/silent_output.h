// No device at all: for --mute, and whenever the device cannot be had. The
// schedule's timing lives in the platform's waits, so a silent output keeps
// the game's timing exactly as a sounding one does.
#pragma once

#include <memory>
#include <string>

#include "hosts/sound/sound_output.h"

namespace korvand::hosts {

class SilentOutput final : public SoundOutput {
 public:
  // `reason`: why there is no sound (one line), or empty for --mute.
  explicit SilentOutput(std::string reason = {});

  void Play(const platform::Tone&) override {}
  void Stop() override {}
  void Pause() override {}
  void Resume() override {}
  void BeforeWait(platform::Micros) override {}
  std::string UnavailableReason() const override;

 private:
  std::string reason_;
};

[[nodiscard]] std::unique_ptr<SoundOutput> MakeSilentOutput();

}  // namespace korvand::hosts
