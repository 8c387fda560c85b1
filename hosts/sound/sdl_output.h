// The tone schedule played through SDL2's audio subsystem, on a device that
// a thread of its own opens, holds and closes (SdlDevice). Nothing is loaded
// before the game first waits or plays (its first screen is drawn by then),
// so neither the first screen nor any tone of the game waits for a device to
// open or close; nor does the end of the run wait for a sound system that
// does not answer.
//
// The host's clock is called only on the game thread, in the calls below and
// the constructor; the device thread and the audio callback keep time by the
// steady clock and an offset that those calls renew.
#pragma once

#include <memory>
#include <string>

#include "hosts/sound/sdl_device.h"
#include "hosts/sound/sound_output.h"
#include "hosts/sound/tone_schedule.h"

namespace korvand::hosts {

// Starts opening the sound device beside the caller and returns at once.
// Falls back to silence, saying why, when the device, its library or its
// thread cannot be had; never throws.
[[nodiscard]] std::unique_ptr<SoundOutput> MakeSdlOutput(SoundOutput::Clock clock);

class SdlOutput final : public SoundOutput {
 public:
  // After an idle wait begins (and the schedule has played out), the device
  // stays open this long, so that typing a line does not reopen it at every key.
  static constexpr platform::Micros kIdleLinger = 1'500'000;
  // After the schedule's end the callback runs on at least this long before
  // it is held, and until it has rendered the end and the ramp (a callback
  // renders the buffer before its own time): one 16 ms buffer and the ramp.
  // Each millisecond more costs SDL's audio thread its wakes while no tone
  // sounds.
  static constexpr platform::Micros kQuietRun = 20'000;

  // As MakeSdlOutput, with the SDL2 library to load and the way the device's
  // thread is started (others only for tests).
  [[nodiscard]] static std::unique_ptr<SoundOutput> Make(
      Clock clock, std::string library = SdlDevice::kSystemLibrary,
      const SdlDevice::ThreadStarter& start_thread = SdlDevice::StartThread);

  // Throws std::system_error when the device's thread cannot be started.
  explicit SdlOutput(Clock clock, std::string library = SdlDevice::kSystemLibrary,
                     const SdlDevice::ThreadStarter& start_thread = SdlDevice::StartThread);
  // Closes the device, unless its thread is stuck in a start (SdlDevice::Finish)
  // or EndBeforeExit came first.
  ~SdlOutput() override;
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  void Play(const platform::Tone& tone) override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  void BeforeWait(platform::Micros deadline) override;
  // Waits for an open under way to succeed or fail, but not for a sound
  // system that does not answer (SdlDevice::kAnswerLimit).
  std::string UnavailableReason() const override;
  // Closes the device, but waits for the close only up to
  // SdlDevice::kExitCloseLimit: through PulseAudio it may take a second.
  void EndBeforeExit() override;
  void LeaveBeforeExit() override;

  // Whether the device is open, and whether its callback is held, at this
  // moment (for tests).
  bool DeviceOpen() const { return device_->IsOpen(); }
  bool CallbackHeld() const { return device_->IsHeld(); }
  // The device, which a thread left behind holds until it ends (for tests).
  std::weak_ptr<const SdlDevice> Device() const { return device_; }

 private:
  static SdlDevice::Steady::time_point SteadyIn(platform::Micros wait);
  void RunUntilScheduleEnd(platform::Micros now);

  Clock clock_;
  std::shared_ptr<SdlDevice> device_;
  ToneSchedule& schedule_;  // the device's
  // The game thread's own.
  platform::Micros schedule_end_ = 0;
  SdlDevice::Wanted wanted_;
  bool finished_ = false;
};

}  // namespace korvand::hosts
