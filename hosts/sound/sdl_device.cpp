#include "hosts/sound/sdl_device.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "hosts/sound/sdl_library.h"
#include "hosts/sound/sound_unavailable.h"

namespace korvand::hosts {

using platform::Micros;

// Named, so that its share of the program's time can be told apart from
// the game's and SDL's own threads' (top -H, /proc/PID/task/*/comm).
std::thread SdlDevice::StartThread(std::function<void()> run) {
  std::thread thread(std::move(run));
  pthread_setname_np(thread.native_handle(), "korvand-sound");
  return thread;
}

SdlDevice::SdlDevice(std::string library) : library_name_(std::move(library)) {}

SdlDevice::~SdlDevice() = default;

std::shared_ptr<SdlDevice> SdlDevice::Start(std::string library,
                                            const ThreadStarter& start_thread) {
  std::shared_ptr<SdlDevice> device(new SdlDevice(std::move(library)));
  device->thread_ = start_thread([device] { device->Run(); });
  return device;
}

// Once shutting down, no load or open begins: only one already under way
// can keep the thread, and only for as long as it answers.
void SdlDevice::Finish(Ending ending) {
  bool stuck = false;
  {
    std::unique_lock lock(mutex_);
    shutting_down_ = true;
    wake_.notify_all();
    if (ending == Ending::kLeave) {
      lock.unlock();
      thread_.detach();
      return;
    }
    const auto give_up = step_began_ + kAnswerLimit;
    stuck = !settled_.wait_until(lock, give_up, [this] { return !StartUnderWay(); });
    if (!stuck && ending == Ending::kExitNext) {
      stuck = !settled_.wait_for(lock, kExitCloseLimit, [this] { return ended_; });
    }
  }
  if (stuck) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

// ---- The game thread -------------------------------------------------------

void SdlDevice::Want(const Wanted& wanted) {
  if (wanted == told_) {
    return;
  }
  told_ = wanted;
  paused_.store(wanted.paused);
  {
    std::lock_guard lock(mutex_);
    wanted_ = wanted;
  }
  wake_.notify_all();
}

// The callback never calls the host's clock (which may take a lock, and the
// callback must not wait): it reads the steady clock and this offset.
void SdlDevice::SyncClock(Micros host_now) {
  clock_offset_.store(host_now - SteadyMicros());
}

void SdlDevice::GiveUp(std::string_view why) {
  {
    std::lock_guard lock(mutex_);
    NoteFailure(why);
  }
  wake_.notify_all();
  settled_.notify_all();
}

std::string SdlDevice::Reason() const {
  std::unique_lock lock(mutex_);
  while (!Settled()) {
    if (!StartUnderWay()) {
      settled_.wait(lock);  // for the start to come to begin, or the state to settle
      continue;
    }
    const auto give_up = step_began_ + kAnswerLimit;
    if (Steady::now() >= give_up) {
      return reason_.empty() ? SoundUnavailable("the sound system did not answer") : reason_;
    }
    settled_.wait_until(lock, give_up);
  }
  return reason_;
}

bool SdlDevice::IsOpen() const {
  std::lock_guard lock(mutex_);
  return actual_.open;
}

bool SdlDevice::IsHeld() const {
  std::lock_guard lock(mutex_);
  return actual_.held;
}

// ---- The device thread -----------------------------------------------------

void SdlDevice::Run() {
  for (;;) {
    switch (NextStep()) {
      case Step::kLoad:
        Load();
        break;
      case Step::kUnload:
        Unload();
        break;
      case Step::kOpen:
        Open();
        break;
      case Step::kClose:
        Close();
        break;
      case Step::kHold:
        Hold(true);
        break;
      case Step::kRelease:
        Hold(false);
        break;
      case Step::kPause:
        Pause(true);
        break;
      case Step::kUnpause:
        Pause(false);
        break;
      case Step::kEnd:
        Record([this] { ended_ = true; });
        return;
    }
  }
}

SdlDevice::Step SdlDevice::NextStep() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Steady::now();
    if (const auto step = Due(now)) {
      under_way_ = *step;
      step_began_ = now;
      if (StartUnderWay()) {
        settled_.notify_all();  // a wait for the reason now has a time limit
      }
      return *step;
    }
    // Asleep until something changes: no wake-ups while nothing sounds.
    if (const auto at = WakeAt(now)) {
      wake_.wait_until(lock, *at);
    } else {
      wake_.wait(lock);
    }
  }
}

// The first difference between what is wanted and what is, in the order
// the steps must come: the callback is released before the device closes
// (SDL joins its audio thread on closing), the library is loaded before
// the device opens, and closed before it is unloaded.
std::optional<SdlDevice::Step> SdlDevice::Due(Steady::time_point now) const {
  const bool library_wanted = wanted_.loaded && !shutting_down_;
  const bool open_wanted = library_wanted && reason_.empty() &&
                           (wanted_.keep_open || (actual_.open && now < wanted_.close_at));
  const bool held_wanted = open_wanted && actual_.open && (wanted_.paused || PlayedOut(now));
  if (actual_.held != held_wanted) {
    return held_wanted ? Step::kHold : Step::kRelease;
  }
  if (actual_.open && !open_wanted) {
    return Step::kClose;
  }
  if (library_ && !library_wanted) {
    return Step::kUnload;
  }
  if (library_wanted && !actual_.load_tried) {
    return Step::kLoad;
  }
  if (open_wanted && !actual_.open && library_) {
    return Step::kOpen;
  }
  if (actual_.open && actual_.paused != wanted_.paused) {
    return wanted_.paused ? Step::kPause : Step::kUnpause;
  }
  if (shutting_down_) {
    return Step::kEnd;
  }
  return std::nullopt;
}

// The next deadline of an open device: its close, or its callback's hold,
// which past run_until waits for the callback to render the schedule's end.
std::optional<SdlDevice::Steady::time_point> SdlDevice::WakeAt(Steady::time_point now) const {
  std::optional<Steady::time_point> at;
  if (actual_.open && !wanted_.keep_open) {
    at = wanted_.close_at;
  }
  if (actual_.open && !actual_.held) {
    const auto hold_at = now < wanted_.run_until ? wanted_.run_until : now + kRenderRecheck;
    at = at ? std::min(*at, hold_at) : hold_at;
  }
  return at;
}

// The callback has played the schedule out: it may be held from now on
// without cutting a tone's end short.
bool SdlDevice::PlayedOut(Steady::time_point now) const {
  return now >= wanted_.run_until && (rendered_through_.load() >= wanted_.play_through ||
                                      now >= wanted_.run_until + kLateCallbackLimit);
}

// No load or open is under way or still to come.
bool SdlDevice::Settled() const {
  if (StartUnderWay()) {
    return false;
  }
  if (shutting_down_ || !wanted_.loaded || !reason_.empty()) {
    return true;
  }
  return actual_.load_tried && (actual_.open || !wanted_.keep_open);
}

bool SdlDevice::StartUnderWay() const {
  return under_way_ == Step::kLoad || under_way_ == Step::kOpen;
}

template <typename Change>
void SdlDevice::Record(Change change) {
  {
    std::lock_guard lock(mutex_);
    change();
    under_way_.reset();
  }
  settled_.notify_all();
}

// Without the library the game plays on in silence, as with no device.
// Loading SDL maps some fifty libraries: it waits for the game's first wait
// or tone, when the first screen is up.
void SdlDevice::Load() {
  std::string why;
  library_ = SdlLibrary::Load(library_name_, why);
  Record([&] {
    actual_.load_tried = true;
    if (!library_) {
      NoteFailure(why);
    }
  });
}

void SdlDevice::Unload() {
  library_.reset();
  Record([] {});
}

void SdlDevice::Open() {
  const SdlApi& sdl = library_->api();
  // The terminal's own handlers keep SIGINT and SIGTERM.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kor-Vand");
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Fail("SDL audio could not start" + SdlError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &SdlDevice::Fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The buffer size is not left to the device: SDL regroups the samples
  // for it, and some drivers hand the callback more than they allocated
  // when allowed to change it.
  const SDL_AudioDeviceID device =
      sdl.OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    const std::string error = SdlError();
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    Fail("no sound device could be opened" + error);
    return;
  }
  // SDL opens a device paused: the callback runs only once it is unpaused,
  // after these are set.
  device_ = device;
  sample_rate_ = obtained.freq;
  buffer_micros_ = Micros{obtained.samples} * platform::kMicrosPerSecond / obtained.freq;
  wave_.reset();
  Record([this] {
    actual_.open = true;
    actual_.paused = true;
  });
}

// Closing ends SDL's audio thread, and leaving the subsystem ends the sound
// system's own (device watching), so an idle program does not wake at all.
void SdlDevice::Close() {
  const SdlApi& sdl = library_->api();
  sdl.CloseAudioDevice(device_);
  device_ = 0;
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
  Record([this] { actual_.open = false; });
}

// Holding the device's lock keeps SDL's audio thread waiting for it before
// its next callback: no samples, no wakeups, while the device starves (it
// then plays silence). The lock is SDL's recursive mutex, so this thread may
// still pause the device while it holds it.
void SdlDevice::Hold(bool hold) {
  const SdlApi& sdl = library_->api();
  if (hold) {
    sdl.LockAudioDevice(device_);
  } else {
    sdl.UnlockAudioDevice(device_);
  }
  Record([this, hold] { actual_.held = hold; });
}

void SdlDevice::Pause(bool pause) {
  library_->api().PauseAudioDevice(device_, pause ? 1 : 0);
  Record([this, pause] { actual_.paused = pause; });
}

void SdlDevice::Fail(std::string_view what) {
  Record([this, what] { NoteFailure(what); });
}

// The first failure is the one told; the device is not tried again.
void SdlDevice::NoteFailure(std::string_view why) {
  if (!reason_.empty()) {
    return;
  }
  reason_ = SoundUnavailable(why);
  failed_.store(true);
}

// SDL's own words for the last failure, in brackets, or nothing.
std::string SdlDevice::SdlError() const {
  const std::string error = library_->api().GetError();
  return error.empty() ? "" : " (" + error + ")";
}

// ---- The audio callback ----------------------------------------------------

Micros SdlDevice::SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
      .count();
}

void SdlDevice::Fill(void* self, std::uint8_t* stream, int length) {
  auto* samples = reinterpret_cast<float*>(stream);
  static_cast<SdlDevice*>(self)->Render(
      std::span<float>(samples, static_cast<std::size_t>(length) / sizeof(float)));
}

void SdlDevice::Render(std::span<float> out) {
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
  // Where the samples stand, not the clock: while a tone sounds they may
  // lag it, and a hold by the clock would cut the tone's end.
  rendered_through_.store(wave_->NextSampleTime());
}

}  // namespace korvand::hosts
