#include "hosts/sound/silent_output.h"

namespace korvand::hosts {

namespace {

// No device at all: the schedule's timing lives in the platform's waits, so
// nothing here needs to keep time.
class SilentOutput final : public SoundOutput {
 public:
  void Play(const platform::Tone&) override {}
  void Stop() override {}
  void Pause() override {}
  void Resume() override {}
  void BeforeWait(platform::Micros) override {}
  std::string UnavailableReason() const override { return {}; }
};

}  // namespace

std::unique_ptr<SoundOutput> MakeSilentOutput() {
  return std::make_unique<SilentOutput>();
}

}  // namespace korvand::hosts
