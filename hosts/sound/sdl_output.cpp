#include "hosts/sound/sdl_output.h"

#include <algorithm>
#include <utility>

#include "hosts/sound/sdl_loader.h"

namespace korvand::hosts {

namespace {

using platform::Micros;

// One line, whatever the sound system below said.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::unique_ptr<SoundOutput> MakeSdlOutput(SoundOutput::Clock clock) {
  return std::make_unique<SdlOutput>(std::move(clock));
}

SdlOutput::SdlOutput(Clock clock, std::string library)
    : clock_(std::move(clock)),
      library_(std::move(library)),
      clock_offset_(clock_() - SteadyMicros()),
      thread_([this] { Run(); }) {}

SdlOutput::~SdlOutput() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

Micros SdlOutput::SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
      .count();
}

// The callback never calls the host's clock (which may take a lock, and the
// callback must not wait): it reads the steady clock and this offset, which
// the game thread renews whenever the host's clock may have left time out.
void SdlOutput::SyncClock() {
  clock_offset_.store(clock_() - SteadyMicros());
}

// ---- The game thread -------------------------------------------------------

void SdlOutput::Play(const platform::Tone& tone) {
  if (failed_.load()) {
    return;
  }
  // Renewed with every tone, so a hold of the host's clock that came
  // without Pause and Resume cannot misplace what follows it.
  SyncClock();
  schedule_.Append(tone);
  schedule_end_ = std::max(schedule_end_, tone.start + tone.length);
  Begin();
  WantOpen();
  RunUntilScheduleEnd();
}

void SdlOutput::Stop() {
  if (failed_.load()) {
    return;
  }
  const Micros now = clock_();
  schedule_.Clear(now);
  schedule_end_ = now;
  // The callback runs just long enough to take the stop and ramp out.
  {
    std::lock_guard lock(mutex_);
    run_until_ = std::min(run_until_, Steady::now() + std::chrono::microseconds(kQuietRun));
  }
  wake_.notify_all();
}

void SdlOutput::Pause() {
  paused_.store(true);
  {
    std::lock_guard lock(mutex_);
    want_paused_ = true;
  }
  wake_.notify_all();
}

void SdlOutput::Resume() {
  SyncClock();
  paused_.store(false);
  {
    std::lock_guard lock(mutex_);
    want_paused_ = false;
  }
  wake_.notify_all();
  // The host's clock left the suspension out; the steady clock did not.
  if (schedule_end_ > clock_()) {
    RunUntilScheduleEnd();
  }
}

void SdlOutput::BeforeWait(Micros deadline) {
  if (deadline == platform::kForever) {
    Idle();
  } else {
    Active();
  }
}

void SdlOutput::Idle() {
  if (failed_.load()) {
    return;
  }
  const Micros now = clock_();
  const Micros close_in = std::max(now, schedule_end_) - now + kIdleLinger;
  {
    std::lock_guard lock(mutex_);
    want_open_ = false;
    close_at_ = Steady::now() + std::chrono::microseconds(close_in);
  }
  open_wanted_ = false;
  wake_.notify_all();
  Begin();
}

void SdlOutput::Active() {
  if (failed_.load()) {
    return;
  }
  Begin();
  WantOpen();
}

// The callback runs until the schedule has played out, and a little longer.
void SdlOutput::RunUntilScheduleEnd() {
  const Micros left = std::max<Micros>(0, schedule_end_ - clock_());
  {
    std::lock_guard lock(mutex_);
    run_until_ = std::max(run_until_, Steady::now() + std::chrono::microseconds(left + kQuietRun));
  }
  wake_.notify_all();
}

// The first wait or tone: the first screen has been drawn, so the library
// may be loaded now without delaying it.
void SdlOutput::Begin() {
  if (begun_told_) {
    return;
  }
  begun_told_ = true;
  {
    std::lock_guard lock(mutex_);
    begun_ = true;
  }
  wake_.notify_all();
}

void SdlOutput::WantOpen() {
  if (open_wanted_) {
    return;
  }
  open_wanted_ = true;
  SyncClock();
  {
    std::lock_guard lock(mutex_);
    want_open_ = true;
  }
  wake_.notify_all();
}

std::string SdlOutput::UnavailableReason() const {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [this] {
    const bool load_pending = begun_ && !load_tried_ && !shutdown_;
    const bool open_pending = begun_ && want_open_ && !open_ && reason_.empty() && !shutdown_;
    return !opening_ && !load_pending && !open_pending;
  });
  return reason_;
}

bool SdlOutput::DeviceOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool SdlOutput::CallbackHeld() const {
  std::lock_guard lock(mutex_);
  return held_;
}

// ---- The device thread -----------------------------------------------------

void SdlOutput::Run() {
  std::unique_lock lock(mutex_);
  // Loading SDL maps some fifty libraries: not before the first screen is up.
  wake_.wait(lock, [this] { return begun_ || shutdown_; });
  if (!shutdown_) {
    opening_ = true;
    lock.unlock();
    Load();
    lock.lock();
    opening_ = false;
    load_tried_ = true;
    settled_.notify_all();
  }
  while (!shutdown_) {
    if (want_open_ && !open_ && reason_.empty()) {
      opening_ = true;
      lock.unlock();
      const bool opened = Open();
      lock.lock();
      opening_ = false;
      open_ = opened;
      settled_.notify_all();
      continue;
    }
    if (open_ && !want_open_ && Steady::now() >= close_at_) {
      lock.unlock();
      Close();
      lock.lock();
      open_ = false;
      continue;
    }
    if (open_ && want_paused_ != device_paused_) {
      const bool pause = want_paused_;
      lock.unlock();
      sdl_->PauseAudioDevice(device_, pause ? 1 : 0);
      lock.lock();
      device_paused_ = pause;
      continue;
    }
    const bool due = !want_paused_ && Steady::now() < run_until_;
    if (open_ && held_ == due) {
      lock.unlock();
      const bool held = Hold(!due);
      lock.lock();
      held_ = held;
      continue;
    }
    // Asleep until something changes: no wake-ups while nothing sounds.
    std::optional<Steady::time_point> until;
    if (open_ && !want_open_) {
      until = close_at_;
    }
    if (open_ && !held_) {
      until = until ? std::min(*until, run_until_) : run_until_;
    }
    if (until) {
      wake_.wait_until(lock, *until);
    } else {
      wake_.wait(lock);
    }
  }
  if (open_) {
    lock.unlock();
    Close();
    lock.lock();
    open_ = false;
  }
  if (sdl_) {
    UnloadSdl(*sdl_);
    sdl_.reset();
  }
}

// Without the library the game plays on in silence, as with no device.
void SdlOutput::Load() {
  std::string why;
  if (auto api = LoadSdl(library_.c_str(), why)) {
    sdl_ = std::make_unique<SdlApi>(*api);
  } else {
    Fail(why);
  }
}

bool SdlOutput::Open() {
  // The terminal's own handlers keep SIGINT and SIGTERM.
  sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kor-Vand");
  if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Fail("SDL audio could not start" + SdlError());
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &SdlOutput::Fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The buffer size is not left to the device: SDL regroups the samples
  // for it, and some drivers hand the callback more than they allocated
  // when allowed to change it.
  device_ = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    Fail("no sound device could be opened" + SdlError());
    sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device starts paused, so the callback runs only after these are set.
  sample_rate_ = obtained.freq;
  buffer_micros_ = Micros{obtained.samples} * platform::kMicrosPerSecond / obtained.freq;
  wave_.reset();
  device_paused_ = paused_.load();
  sdl_->PauseAudioDevice(device_, device_paused_ ? 1 : 0);
  return true;
}

// Holding the device's lock keeps SDL's audio thread waiting for it before
// its next callback: no samples, no wakeups, while the device starves (it
// then plays silence). The lock is SDL's recursive mutex, so this thread may
// still pause the device while it holds it. Returns whether it is held.
bool SdlOutput::Hold(bool hold) {
  if (hold) {
    sdl_->LockAudioDevice(device_);
  } else {
    sdl_->UnlockAudioDevice(device_);
  }
  return hold;
}

// Closing ends SDL's audio thread, and leaving the subsystem ends the sound
// system's own (device watching), so an idle program does not wake at all.
// SDL joins its audio thread on closing, so the device's lock is given back
// first.
void SdlOutput::Close() {
  if (held_) {  // written by this thread only
    Hold(false);
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  sdl_->CloseAudioDevice(device_);
  device_ = 0;
  sdl_->QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL's own words for the last failure, in brackets, or nothing.
std::string SdlOutput::SdlError() const {
  const std::string error = sdl_->GetError();
  return error.empty() ? "" : " (" + error + ")";
}

void SdlOutput::Fail(const std::string& what) {
  std::string reason = OneLine("sound unavailable: " + what);
  failed_.store(true);
  std::lock_guard lock(mutex_);
  reason_ = std::move(reason);
}

// ---- The audio callback ----------------------------------------------------

void SdlOutput::Fill(void* self, std::uint8_t* stream, int length) {
  auto* samples = reinterpret_cast<float*>(stream);
  static_cast<SdlOutput*>(self)->Render(
      std::span<float>(samples, static_cast<std::size_t>(length) / sizeof(float)));
}

void SdlOutput::Render(std::span<float> out) {
  if (paused_.load()) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  // A buffer asked for at host time t holds the sound of the period before
  // t: a tone queued at any moment of that period is then due in full, and
  // every tone sounds one period (plus the device's own buffer) after its
  // scheduled time, never cut short because the callback came late.
  const Micros head = SteadyMicros() + clock_offset_.load() - buffer_micros_;
  if (!wave_) {
    wave_.emplace(sample_rate_, head);
  }
  wave_->Align(head);
  wave_->Render(out, schedule_);
}

}  // namespace korvand::hosts
