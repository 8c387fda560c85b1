// The tone schedule played through SDL2's audio subsystem. Every SDL call,
// the loading of the library among them, is made on a thread of this
// output's own, and nothing is loaded before the game first waits or plays
// (its first screen is drawn by then), so neither the first screen nor any
// tone of the game waits for a device to open or close; the audio callback
// reads only the lock-free schedule and its own renderer.
//
// An open SDL2 device calls back every buffer even when paused, about a
// hundred wakeups a second. So between sounds (once the schedule has played
// out, and while suspended) this output's thread holds the device's lock,
// which keeps SDL's audio thread asleep before its next callback; the next
// tone releases it, and the callback runs again at once, with no open to
// wait for.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "hosts/sound/sound_output.h"
#include "hosts/sound/square_wave.h"
#include "hosts/sound/tone_schedule.h"

namespace korvand::hosts {

struct SdlApi;

// Starts opening the sound device beside the caller and returns at once;
// falls back to silence when the device cannot be opened.
std::unique_ptr<SoundOutput> MakeSdlOutput(SoundOutput::Clock clock);

class SdlOutput final : public SoundOutput {
 public:
  static constexpr char kLibrary[] = "libSDL2-2.0.so.0";
  static constexpr int kSampleRate = 48'000;
  // 16 ms. A tone sounds one buffer after its time when the callback was
  // held, and one buffer plus the device's own queue when it runs (about
  // two thirds of a buffer more through PulseAudio): 16 and 29 ms, within
  // the 30 ms a key's tone may take, at 62 callbacks a second while sound
  // plays; 480 samples (10 and 18 ms) cost 100 a second.
  static constexpr int kBufferSamples = 768;
  // After an idle wait begins (and the schedule has played out), the device
  // stays open this long, so that typing a line does not reopen it at every key.
  static constexpr platform::Micros kIdleLinger = 1'500'000;
  // After the schedule's end the callback runs on this long before it is
  // held: its lookback, the last buffer and the ramp, with room to spare.
  static constexpr platform::Micros kQuietRun = 100'000;

  // `library`: the SDL2 library to load (another name only for tests).
  explicit SdlOutput(Clock clock, std::string library = kLibrary);
  ~SdlOutput() override;
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  void Play(const platform::Tone& tone) override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  void BeforeWait(platform::Micros deadline) override;
  // A wait for a key alone: the device closes once the schedule has played
  // out (and kIdleLinger later), until the next Play or Active.
  void Idle();
  // A wait with a deadline: the device opens now, so the next tone need not
  // wait for it.
  void Active();
  // Waits for an open under way to succeed or fail.
  std::string UnavailableReason() const override;

  // Whether the device is open, and whether its callback is held, at this
  // moment (for tests).
  bool DeviceOpen() const;
  bool CallbackHeld() const;

 private:
  using Steady = std::chrono::steady_clock;

  static void Fill(void* self, std::uint8_t* stream, int length);  // the SDL callback
  void Render(std::span<float> out);

  void Run();  // the device thread
  void Load();
  bool Open();
  void Close();
  std::string SdlError() const;
  void Fail(const std::string& what);
  void Begin();
  void WantOpen();
  void RunUntilScheduleEnd();
  bool Hold(bool hold);
  void SyncClock();
  static platform::Micros SteadyMicros();

  Clock clock_;
  const std::string library_;
  ToneSchedule schedule_;
  std::atomic<platform::Micros> clock_offset_;  // host clock minus the steady clock
  std::atomic<bool> paused_{false};
  std::atomic<bool> failed_{false};

  // The game thread's own.
  platform::Micros schedule_end_ = 0;
  bool open_wanted_ = true;
  bool begun_told_ = false;

  // Shared by the game thread and the device thread.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  mutable std::condition_variable settled_;
  bool begun_ = false;  // the game has waited or played: load SDL
  bool load_tried_ = false;
  bool want_open_ = true;
  Steady::time_point close_at_{};   // while !want_open_
  Steady::time_point run_until_{};  // the callback may be held from then on
  bool want_paused_ = false;
  bool shutdown_ = false;
  bool open_ = false;
  bool held_ = false;  // the device's lock is ours: no callbacks
  bool opening_ = false;
  std::string reason_;

  // The device thread's own, and the callback's while the device is open.
  std::unique_ptr<SdlApi> sdl_;  // once loaded
  std::uint32_t device_ = 0;     // an SDL_AudioDeviceID
  bool device_paused_ = false;
  int sample_rate_ = kSampleRate;
  platform::Micros buffer_micros_ = 0;
  std::optional<SquareWave> wave_;  // made by the first callback after an open

  std::thread thread_;  // last, so it starts once everything else is set
};

}  // namespace korvand::hosts
