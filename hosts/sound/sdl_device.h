// The SDL2 sound device, kept as the output wants it by a thread of its own:
// every SDL call, the loading of the library among them, is made there, so
// the game never waits for a device to open or close. The audio callback
// reads only the lock-free schedule, its own renderer and the clock offset.
//
// The thread reconciles: it compares what is wanted (loaded, open, paused,
// callback held, shut down) with what is true, takes one named step for the
// first difference, records its result, and sleeps when there is none until
// the wants change or a deadline (close time, hold time) comes.
//
// An open SDL2 device calls back every buffer even when paused, about a
// hundred wakeups a second. So between sounds (once the schedule has played
// out, and while suspended) the thread holds the device's lock, which keeps
// SDL's audio thread asleep before its next callback; releasing it lets the
// callback run again at once, with no open to wait for.
//
// A sound system that never answers keeps the thread inside SDL's start for
// as long as it likes. The end of the run does not wait for it: the thread
// shares the device, schedule and all, so it can be left behind with
// everything it and the callback may still touch.
//
// Closing a device waits for SDL's audio thread, which may sit in its sound
// system's wait for the server's next request, up to a second. Where the
// program exits next, the end waits for the close only a little while.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "hosts/sound/square_wave.h"
#include "hosts/sound/tone_schedule.h"
#include "platform/time.h"

namespace korvand::hosts {

class SdlLibrary;

class SdlDevice {
 public:
  using Steady = std::chrono::steady_clock;
  // Starts the device's thread running `run`; tests give one that fails.
  using ThreadStarter = std::function<std::thread(std::function<void()> run)>;
  static std::thread StartThread(std::function<void()> run);

  static constexpr char kSystemLibrary[] = "libSDL2-2.0.so.0";
  static constexpr int kSampleRate = 48'000;
  // 16 ms. A tone sounds one buffer after its time when the callback was
  // held, and one buffer plus the device's own queue when it runs (about
  // two thirds of a buffer more through PulseAudio): 16 and 29 ms, within
  // the 30 ms a key's tone may take, at 62 callbacks a second while sound
  // plays; 480 samples (10 and 18 ms) cost 100 a second.
  static constexpr int kBufferSamples = 768;

  struct Wanted {
    bool loaded = false;     // the game has waited or played: SDL may be loaded
    bool keep_open = false;  // play goes on: open now, and stay open
    // Otherwise a device already open stays open until then.
    Steady::time_point close_at{};
    Steady::time_point run_until{};  // the callback runs until then, is held after
    // ...once it has rendered the host's clock this far (the schedule's end
    // and its ramp), or kLateCallbackLimit after run_until at the latest.
    platform::Micros play_through = 0;
    bool paused = false;  // the host's clock is held: no callbacks
    friend bool operator==(const Wanted&, const Wanted&) = default;
  };

  // A load or open under way this long is a sound system that does not
  // answer, and nothing waits for it any longer; where sound works, SDL
  // loads and opens in a few milliseconds.
  static constexpr std::chrono::milliseconds kAnswerLimit{500};
  // A callback still to render the schedule's end is looked for again this
  // often, and waited for this long: a device that calls back later than
  // that has stalled, and its callback is held all the same.
  static constexpr std::chrono::milliseconds kRenderRecheck{4};
  static constexpr std::chrono::milliseconds kLateCallbackLimit{100};

  // A device whose thread loads `library` (SDL2) when wanted. The thread
  // holds the device too. Throws std::system_error when the thread cannot
  // be started.
  [[nodiscard]] static std::shared_ptr<SdlDevice> Start(
      std::string library, const ThreadStarter& start_thread = StartThread);
  // By the owner after Finish, or by a thread left behind as it ends.
  ~SdlDevice();
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  // The game thread's calls.
  // The tones the callback plays: the device's own, so that they live as
  // long as a thread left behind.
  ToneSchedule& schedule() { return schedule_; }
  void Want(const Wanted& wanted);  // nothing to do when nothing changed
  // The host's time now: the callback places the schedule by it.
  void SyncClock(platform::Micros host_now);
  // Sound is given up for the rest of the run, and the device closed.
  void GiveUp(std::string_view why);
  bool Failed() const { return failed_.load(); }
  // Why sound could not be had, or empty, once any load or open under way
  // (or wanted) is over, or has gone on for kAnswerLimit.
  std::string Reason() const;
  // Where the program exits right after the end, a close that takes longer
  // than this is left to finish, or to be cut short by the exit. SDL's disk
  // and dummy drivers close in about 50 ms, a PulseAudio server in 40 ms
  // to a second.
  static constexpr std::chrono::milliseconds kExitCloseLimit{100};
  // kLeave: the program exits at once; the thread closes what it can
  // meanwhile and nothing waits for it.
  enum class Ending { kClose, kExitNext, kLeave };
  // The end: closes the device, unloads SDL and waits for the thread to end.
  // A thread whose load or open has gone on for kAnswerLimit is left
  // behind instead, as is one still closing after kExitCloseLimit where the
  // program exits next; it ends the same way should SDL ever return, or
  // with the process. Once only.
  void Finish(Ending ending = Ending::kClose);
  // Whether the device is open, and whether its callback is held, at this
  // moment (for tests).
  bool IsOpen() const;
  bool IsHeld() const;

 private:
  enum class Step { kLoad, kUnload, kOpen, kClose, kHold, kRelease, kPause, kUnpause, kEnd };
  struct Actual {
    bool load_tried = false;
    bool open = false;
    bool paused = false;  // the device's own pause
    bool held = false;    // the device's lock is ours: no callbacks
  };

  explicit SdlDevice(std::string library);

  // The device thread.
  void Run();
  Step NextStep();
  std::optional<Step> Due(Steady::time_point now) const;
  std::optional<Steady::time_point> WakeAt(Steady::time_point now) const;
  bool PlayedOut(Steady::time_point now) const;
  bool Settled() const;
  bool StartUnderWay() const;
  void Load();
  void Unload();
  void Open();
  void Close();
  void Hold(bool hold);
  void Pause(bool pause);
  template <typename Change>
  void Record(Change change);
  void Fail(std::string_view what);
  void NoteFailure(std::string_view why);  // under the lock
  std::string SdlError() const;

  // The audio callback.
  static void Fill(void* self, std::uint8_t* stream, int length);
  void Render(std::span<float> out);
  static platform::Micros SteadyMicros();

  const std::string library_name_;
  ToneSchedule schedule_;
  std::atomic<platform::Micros> clock_offset_{0};  // host clock minus the steady clock
  std::atomic<bool> paused_{false};                // as wanted, for the callback
  // The host's time up to which the callback has rendered.
  std::atomic<platform::Micros> rendered_through_{0};
  std::atomic<bool> failed_{false};
  Wanted told_;  // the game thread's own: the wants last passed on

  mutable std::mutex mutex_;
  std::condition_variable wake_;             // the wants changed
  mutable std::condition_variable settled_;  // a step recorded its result
  Wanted wanted_;
  bool shutting_down_ = false;
  bool ended_ = false;  // the thread has closed and unloaded everything
  Actual actual_;
  std::optional<Step> under_way_;
  Steady::time_point step_began_{};  // of the step under way
  std::string reason_;

  // The device thread's own, and the callback's while the device is open.
  std::unique_ptr<SdlLibrary> library_;  // once loaded
  std::uint32_t device_ = 0;             // an SDL_AudioDeviceID
  int sample_rate_ = kSampleRate;
  platform::Micros buffer_micros_ = 0;
  std::optional<SquareWave> wave_;  // made by the first callback after an open

  std::thread thread_;  // the owner's
};

}  // namespace korvand::hosts
