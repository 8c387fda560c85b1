#include "hosts/sound/sdl_output.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "hosts/sound/silent_output.h"
#include "hosts/sound/sound_unavailable.h"
#include "hosts/sound/square_wave.h"

namespace korvand::hosts {

using platform::Micros;

std::unique_ptr<SoundOutput> MakeSdlOutput(SoundOutput::Clock clock) {
  return SdlOutput::Make(std::move(clock));
}

// Without a thread of its own the device could be opened only on the game's,
// which would then wait for it: the game plays on in silence instead.
std::unique_ptr<SoundOutput> SdlOutput::Make(Clock clock, std::string library,
                                             const SdlDevice::ThreadStarter& start_thread) {
  try {
    return std::make_unique<SdlOutput>(std::move(clock), std::move(library), start_thread);
  } catch (const std::system_error& error) {
    return std::make_unique<SilentOutput>(
        SoundUnavailable("no thread for the sound device (" + error.code().message() + ")"));
  }
}

SdlOutput::SdlOutput(Clock clock, std::string library, const SdlDevice::ThreadStarter& start_thread)
    : clock_(std::move(clock)),
      device_(SdlDevice::Start(std::move(library), start_thread)),
      schedule_(device_->schedule()) {
  device_->SyncClock(clock_());
}

SdlOutput::~SdlOutput() {
  if (!finished_) {
    device_->Finish();
  }
}

void SdlOutput::EndBeforeExit() {
  if (!finished_) {
    finished_ = true;
    device_->Finish(SdlDevice::Ending::kExitNext);
  }
}

void SdlOutput::LeaveBeforeExit() {
  if (!finished_) {
    finished_ = true;
    device_->Finish(SdlDevice::Ending::kLeave);
  }
}

SdlDevice::Steady::time_point SdlOutput::SteadyIn(Micros wait) {
  return SdlDevice::Steady::now() + std::chrono::microseconds(wait);
}

void SdlOutput::Play(const platform::Tone& tone) {
  if (device_->Failed()) {
    return;
  }
  // Renewed with every tone, so a hold of the host's clock that came
  // without Pause and Resume cannot misplace what follows it.
  const Micros now = clock_();
  device_->SyncClock(now);
  if (!schedule_.Append(tone)) {
    // The game queues a few tones ahead at most: a full ring means that the
    // callback has stopped taking them, and the rest would never sound.
    device_->GiveUp("the sound device stopped taking tones");
    return;
  }
  schedule_end_ = std::max(schedule_end_, tone.start + tone.length);
  wanted_.loaded = true;
  wanted_.keep_open = true;
  RunUntilScheduleEnd(now);
  device_->Want(wanted_);
}

void SdlOutput::Stop() {
  if (device_->Failed()) {
    return;
  }
  const Micros now = clock_();
  schedule_.Clear(now);
  schedule_end_ = now;
  // The callback runs just long enough to take the stop and ramp out.
  wanted_.run_until = std::min(wanted_.run_until, SteadyIn(kQuietRun));
  wanted_.play_through = std::min(wanted_.play_through, now + SquareWave::kRampMicros);
  device_->Want(wanted_);
}

void SdlOutput::Pause() {
  if (device_->Failed()) {
    return;
  }
  wanted_.paused = true;
  device_->Want(wanted_);
}

void SdlOutput::Resume() {
  if (device_->Failed()) {
    return;
  }
  const Micros now = clock_();
  device_->SyncClock(now);
  wanted_.paused = false;
  // The host's clock left the suspension out; the steady clock did not.
  if (schedule_end_ > now) {
    RunUntilScheduleEnd(now);
  }
  device_->Want(wanted_);
}

// The first wait, like the first tone, lets the library load: the first
// screen has been drawn by then.
void SdlOutput::BeforeWait(Micros deadline) {
  if (device_->Failed()) {
    return;
  }
  wanted_.loaded = true;
  if (deadline == platform::kForever) {
    const Micros now = clock_();
    wanted_.keep_open = false;
    wanted_.close_at = SteadyIn(std::max(now, schedule_end_) - now + kIdleLinger);
  } else if (!wanted_.keep_open) {
    device_->SyncClock(clock_());
    wanted_.keep_open = true;
  }
  device_->Want(wanted_);
}

std::string SdlOutput::UnavailableReason() const {
  return device_->Reason();
}

// The callback runs until the schedule has played out, and a little longer.
void SdlOutput::RunUntilScheduleEnd(Micros now) {
  const Micros left = std::max<Micros>(0, schedule_end_ - now);
  wanted_.run_until = std::max(wanted_.run_until, SteadyIn(left + kQuietRun));
  wanted_.play_through = std::max(wanted_.play_through, schedule_end_ + SquareWave::kRampMicros);
}

}  // namespace korvand::hosts
