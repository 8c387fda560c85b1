// The SDL output on SDL's disk driver, which writes the device's samples to
// a file at about real-time pace: what the file holds is what a sound card
// would have played.
#include "hosts/sound/sdl_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/hosts/sound/audio_signal.h"

namespace korvand::hosts {
namespace {

using platform::Micros;
using platform::Tone;
using testing::SoundingStretches;
using testing::ZeroCrossingFrequency;

constexpr Micros kMs = 1'000;
constexpr int kRate = SdlDevice::kSampleRate;

Micros SteadyNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Polls `done` every few milliseconds; false if it never came true.
bool Eventually(const std::function<bool()>& done, Micros timeout = 10'000 * kMs) {
  const Micros give_up = SteadyNow() + timeout;
  while (!done()) {
    if (SteadyNow() > give_up) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class SdlOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = (std::filesystem::temp_directory_path() / "korvand-audio-XXXXXX").string();
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    file_ = path;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  void TearDown() override {
    output_.reset();
    unsetenv("SDL_DISKAUDIODELAY");
    std::filesystem::remove(file_);
    // The host drops its clock's lock on this promise.
    EXPECT_FALSE(clock_read_elsewhere_.load()) << "the host's clock was read off the game thread";
  }

  // The host's clock: the steady clock with the suspended time left out.
  Micros HostNow() const {
    return SteadyNow() - suspended_ - (paused_since_ ? SteadyNow() - paused_since_ : 0);
  }

  // The host's clock as the output gets it, noting a call from any thread
  // but the test's own, which stands for the game's.
  SoundOutput::Clock Clock() {
    return [this] {
      if (std::this_thread::get_id() != game_thread_) {
        clock_read_elsewhere_.store(true);
      }
      return HostNow();
    };
  }

  SdlOutput& Open(std::string library = SdlDevice::kSystemLibrary) {
    output_ = std::make_unique<SdlOutput>(Clock(), std::move(library));
    return *output_;
  }

  // The waits of the host: in play, until a deadline; or for a key alone.
  void WaitInPlay(SoundOutput& output) { output.BeforeWait(HostNow() + 16 * kMs); }
  void WaitForKey(SoundOutput& output) { output.BeforeWait(platform::kForever); }

  // Every call of the game, where sound is not to be had: nothing may fail.
  void GoOnWithoutSound(SoundOutput& output) {
    WaitInPlay(output);
    output.Play(Tone{HostNow(), 100 * kMs, 440});
    output.Pause();
    output.Resume();
    WaitForKey(output);
    output.Stop();
  }

  std::size_t SamplesWritten() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(file_, error);
    return error ? 0 : static_cast<std::size_t>(size / sizeof(float));
  }

  // Closes the device and reads what it played.
  std::vector<float> Played() {
    output_.reset();
    std::ifstream in(file_, std::ios::binary);
    std::vector<float> samples(SamplesWritten());
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
  }

  void WaitFor(Micros length) {
    const Micros until = HostNow() + length;
    ASSERT_TRUE(Eventually([&] { return HostNow() >= until; }));
  }

  std::string file_;
  std::unique_ptr<SdlOutput> output_;
  Micros suspended_ = 0;
  Micros paused_since_ = 0;
  const std::thread::id game_thread_ = std::this_thread::get_id();
  std::atomic<bool> clock_read_elsewhere_{false};
};

TEST_F(SdlOutputTest, PlaysTheScheduleAtItsFrequenciesAndTimes) {
  SdlOutput& output = Open();
  const Micros now = HostNow();
  output.Play(Tone{now + 100 * kMs, 300 * kMs, 440});
  // Queued 200 ms before it is due: it must wait for its time, not start
  // when the callback first sees it.
  WaitFor(300 * kMs);
  output.Play(Tone{now + 500 * kMs, 200 * kMs, 50});
  WaitFor(500 * kMs);
  EXPECT_EQ(output.UnavailableReason(), "");
  const auto samples = Played();

  const auto stretches = SoundingStretches(samples);
  ASSERT_EQ(stretches.size(), 2u);
  struct Expected {
    int frequency;
    Micros length;
  };
  const Expected expected[] = {{440, 300 * kMs}, {50, 200 * kMs}};
  // What late callbacks on a loaded machine may move between the tones.
  const double slack = 40 * kMs;
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].frequency);
    const double frequency =
        ZeroCrossingFrequency(samples, stretches[i].first, stretches[i].last, kRate);
    EXPECT_NEAR(frequency, expected[i].frequency, 0.005 * expected[i].frequency);
    EXPECT_NEAR(static_cast<double>(stretches[i].length()) * 1e6 / kRate,
                static_cast<double>(expected[i].length), slack);
  }
  EXPECT_NEAR(static_cast<double>(stretches[1].first - stretches[0].first) * 1e6 / kRate,
              static_cast<double>(400 * kMs), slack);
}

TEST_F(SdlOutputTest, StopSilencesAtOnce) {
  SdlOutput& output = Open();
  output.Play(Tone{HostNow(), 2'000 * kMs, 440});
  WaitFor(300 * kMs);
  EXPECT_FALSE(output.CallbackHeld());
  output.Stop();
  const std::size_t at_stop = SamplesWritten();
  // With nothing left to play the callback ramps out and is then held.
  ASSERT_TRUE(Eventually([&] { return output.CallbackHeld(); }));
  const auto samples = Played();

  const auto stretches = SoundingStretches(samples);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_LT(stretches[0].last, at_stop + kRate / 10) << "sound went on after the stop";
}

TEST_F(SdlOutputTest, PauseHoldsTheScheduleUntilResume) {
  SdlOutput& output = Open();
  output.Play(Tone{HostNow() + 50 * kMs, 400 * kMs, 440});
  WaitFor(250 * kMs);
  output.Pause();
  paused_since_ = SteadyNow();
  // Suspended, the device takes no samples at all (its callback is held)...
  ASSERT_TRUE(Eventually([&] { return output.CallbackHeld(); }));
  const std::size_t at_hold = SamplesWritten();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(SamplesWritten(), at_hold) << "samples went on while suspended";
  suspended_ += SteadyNow() - paused_since_;
  paused_since_ = 0;
  // ...and the tone goes on after it for what was left of its length.
  output.Resume();
  EXPECT_TRUE(Eventually([&] { return !output.CallbackHeld(); }));
  WaitFor(400 * kMs);
  const auto samples = Played();

  std::size_t sounded = 0;
  for (const auto& stretch : SoundingStretches(samples)) {
    sounded += stretch.length();
  }
  EXPECT_NEAR(static_cast<double>(sounded) * 1e6 / kRate, static_cast<double>(400 * kMs), 20 * kMs);
}

TEST_F(SdlOutputTest, CallbackIsHeldBetweenSoundsAndTheNextToneSoundsInFull) {
  // Play begins with nothing queued: the device opens, and its callback is
  // held at once, so SDL's thread does not wake a hundred times a second.
  SdlOutput& output = Open();
  WaitInPlay(output);
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen() && output.CallbackHeld(); }));
  const std::size_t before = SamplesWritten();
  output.Play(Tone{HostNow(), 200 * kMs, 440});
  EXPECT_TRUE(Eventually([&] { return !output.CallbackHeld(); }));
  // Held again once the tone has played out, with nothing of it lost.
  ASSERT_TRUE(Eventually([&] { return output.CallbackHeld(); }));
  const auto samples = Played();
  const auto stretches = SoundingStretches(std::span<const float>(samples).subspan(before));
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].length()) * 1e6 / kRate,
              static_cast<double>(200 * kMs), 2 * kMs);
  EXPECT_NEAR(ZeroCrossingFrequency(samples, before + stretches[0].first,
                                    before + stretches[0].last, kRate),
              440.0, 0.005 * 440.0);
  // Held after the tone's end, not only when the device closes: each buffer
  // after it is a wake of SDL's audio thread for silence. On a quiet machine
  // the quiet run and one buffer on its way are 36 ms at most, which
  // bench/measure-real.sh's wakeups show; here the bound is one a loaded
  // 2-core machine keeps (a late wake of the device's thread delays the hold),
  // and still far below the close's linger.
  const std::size_t after = samples.size() - (before + stretches[0].last);
  EXPECT_LT(static_cast<double>(after) * 1e6 / kRate, static_cast<double>(400 * kMs))
      << "the callback ran on long after the tone";
}

TEST_F(SdlOutputTest, LateCallbacksAreWaitedForBeforeTheHold) {
  // The disk driver now calls back every 60 ms, later than the quiet run
  // after a tone: the hold must wait for a callback after the tone's end,
  // which renders it, and the device's file grows then.
  setenv("SDL_DISKAUDIODELAY", "60", 1);
  SdlOutput& output = Open();
  WaitInPlay(output);
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen() && output.CallbackHeld(); }));
  for (int tone = 0; tone < 4; ++tone) {
    SCOPED_TRACE(tone);
    const Micros end = HostNow() + 100 * kMs;
    output.Play(Tone{end - 100 * kMs, 100 * kMs, 440});
    ASSERT_TRUE(Eventually([&] { return !output.CallbackHeld(); }));
    std::size_t written = SamplesWritten();
    Micros last_write = HostNow();
    const bool held = Eventually([&] {
      if (SamplesWritten() != written) {
        written = SamplesWritten();
        last_write = HostNow();
      }
      return output.CallbackHeld();
    });
    ASSERT_TRUE(held);
    EXPECT_GE(last_write, end) << "held before any callback came after the tone's end";
  }
}

TEST_F(SdlOutputTest, WaitForAKeyClosesOnceTheSchedulePlayedOutAndPlayReopens) {
  SdlOutput& output = Open();
  const Micros end = HostNow() + 300 * kMs;
  output.Play(Tone{end - 200 * kMs, 200 * kMs, 440});
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
  WaitForKey(output);
  ASSERT_TRUE(Eventually([&] { return !output.DeviceOpen(); }));
  EXPECT_GE(HostNow(), end + SdlOutput::kIdleLinger) << "closed while sound was due";
  WaitInPlay(output);
  EXPECT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
}

TEST_F(SdlOutputTest, NothingOpensBeforeTheGameFirstWaitsInPlayOrPlays) {
  // The first screen is drawn before the first wait: SDL must not compete
  // with it for the processor or the disk. A wait for a key (a title that
  // asks for one) needs no device either.
  SdlOutput& output = Open();
  WaitFor(200 * kMs);
  EXPECT_FALSE(output.DeviceOpen());
  WaitForKey(output);
  EXPECT_EQ(output.UnavailableReason(), "");  // the library is loaded by now
  WaitFor(200 * kMs);
  EXPECT_FALSE(output.DeviceOpen());
  EXPECT_EQ(SamplesWritten(), 0u);
  WaitInPlay(output);
  EXPECT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
}

TEST_F(SdlOutputTest, KeyWaitsCloseNothingWhileTheGameGoesOn) {
  // A wait for a key, then play again well within the linger: the device
  // stays open.
  SdlOutput& output = Open();
  WaitInPlay(output);
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
  for (int key = 0; key < 5; ++key) {
    WaitForKey(output);
    WaitFor(50 * kMs);
    WaitInPlay(output);
    EXPECT_TRUE(output.DeviceOpen());
  }
  WaitFor(SdlOutput::kIdleLinger);
  EXPECT_TRUE(output.DeviceOpen());
}

struct Unavailable {
  const char* name;
  const char* driver;   // SDL_AUDIODRIVER
  const char* library;  // the SDL2 library to load
  const char* said;     // how the reason begins
  const char* names;    // what it names
};

void PrintTo(const Unavailable& unavailable, std::ostream* out) {
  *out << unavailable.name;
}

class SdlOutputUnavailable : public SdlOutputTest,
                             public ::testing::WithParamInterface<Unavailable> {};

TEST_P(SdlOutputUnavailable, LeavesSilenceAndSaysWhyInOneLine) {
  setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
  SdlOutput& output = Open(GetParam().library);
  output.Play(Tone{HostNow(), 100 * kMs, 440});
  const std::string reason = output.UnavailableReason();
  EXPECT_EQ(reason.rfind(GetParam().said, 0), 0u) << reason;
  EXPECT_NE(reason.find(GetParam().names), std::string::npos) << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos);
  EXPECT_FALSE(output.DeviceOpen());
  GoOnWithoutSound(output);
  EXPECT_EQ(output.UnavailableReason(), reason);
  EXPECT_FALSE(output.DeviceOpen());
  EXPECT_EQ(SamplesWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SdlOutputUnavailable,
    ::testing::Values(Unavailable{"no_driver", "nonexistent", SdlDevice::kSystemLibrary,
                                  "sound unavailable: SDL audio could not start (", "nonexistent"},
                      Unavailable{"no_library", "disk", "libkorvand-absent.so.0",
                                  "sound unavailable: libkorvand-absent.so.0 could not be loaded (",
                                  "libkorvand-absent.so.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlOutputTest, ThreadThatCannotStartLeavesSilenceAndSaysWhyInOneLine) {
  // As std::thread fails when the system has no thread to give.
  int starts = 0;
  auto output = SdlOutput::Make(Clock(), SdlDevice::kSystemLibrary,
                                [&starts](std::function<void()>) -> std::thread {
                                  ++starts;
                                  throw std::system_error(EAGAIN, std::generic_category());
                                });
  ASSERT_EQ(starts, 1);
  GoOnWithoutSound(*output);
  EXPECT_EQ(output->UnavailableReason(),
            "sound unavailable: no thread for the sound device (Resource temporarily unavailable)");
  output.reset();
  EXPECT_EQ(SamplesWritten(), 0u);
}

// Reads the FIFO until a writer has come and gone (a hang-up); false if
// none has after `limit`.
bool DrainUntilWriterGone(int fd, Micros limit) {
  const Micros give_up = SteadyNow() + limit;
  for (;;) {
    const Micros left = give_up - SteadyNow();
    pollfd ready = {fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left / kMs)) <= 0) {
      return false;
    }
    char buffer[4096];
    if (read(fd, buffer, sizeof buffer) <= 0 && (ready.revents & POLLHUP) != 0) {
      return true;
    }
  }
}

TEST_F(SdlOutputTest, DeviceThatNeverOpensIsNotWaitedForAndLeftToEndByItself) {
  // The disk driver opens its file for writing inside SDL's open: a FIFO
  // that nobody reads keeps the device's thread there until a reader comes,
  // as a sound server that never answers does.
  std::filesystem::remove(file_);
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  auto output = std::make_unique<SdlOutput>(Clock());
  WaitInPlay(*output);
  const std::weak_ptr<const SdlDevice> device = output->Device();

  std::string reason;
  auto finished = std::async(std::launch::async, [&] {
    reason = output->UnavailableReason();
    output.reset();
  });
  const bool finished_while_stuck =
      finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The reader lets the open through: the thread left behind closes the
  // device after all, unloads SDL and lets go of the device.
  const int reader = open(file_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  finished.wait();
  const bool closed = DrainUntilWriterGone(reader, 10'000 * kMs);
  close(reader);
  EXPECT_TRUE(finished_while_stuck) << "the end waited for a device that does not open";
  EXPECT_EQ(reason, "sound unavailable: the sound system did not answer");
  EXPECT_TRUE(closed) << "the device never opened, or never closed";
  EXPECT_TRUE(Eventually([&] { return device.expired(); })) << "the device's thread never ended";
}

// Before the program exits, the end waits for a device that closes as
// devices do, so that SDL is unloaded and nothing of it is left; but not
// for one whose close does not come back, which the exit cuts short.
TEST_F(SdlOutputTest, EndBeforeExitClosesButDoesNotWaitLongForTheClose) {
  {
    SdlOutput& output = Open();
    output.Play(Tone{HostNow(), 300 * kMs, 440});
    ASSERT_TRUE(Eventually([&] { return output.DeviceOpen() && SamplesWritten() > 0; }));
    const std::weak_ptr<const SdlDevice> device = output.Device();
    output.EndBeforeExit();
    EXPECT_FALSE(output.DeviceOpen());
    output_.reset();
    EXPECT_TRUE(device.expired()) << "the end did not wait for an ordinary close";
  }
  // The disk driver's audio thread now waits in a write to a FIFO that
  // nobody reads: closing the device waits for it.
  std::filesystem::remove(file_);
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  const int reader = open(file_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto output = std::make_unique<SdlOutput>(Clock());
  output->Play(Tone{HostNow(), 2'000 * kMs, 440});
  ASSERT_TRUE(Eventually([&] {
    int waiting = 0;
    return ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 65536;
  })) << "the sound never filled the FIFO";
  const std::weak_ptr<const SdlDevice> device = output->Device();
  const Micros began = SteadyNow();
  auto ended = std::async(std::launch::async, [&] {
    output->EndBeforeExit();
    output.reset();
  });
  const bool ended_while_stuck =
      ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  const Micros took = SteadyNow() - began;
  const bool still_closing = !device.expired();
  // Read at last, the thread left behind finishes the close.
  const bool closed = DrainUntilWriterGone(reader, 10'000 * kMs);
  close(reader);
  ended.wait();
  ASSERT_TRUE(ended_while_stuck) << "the end waited for a close that does not come back";
  EXPECT_GE(took, SdlDevice::kExitCloseLimit.count() * kMs - kMs) << "the close was not waited for";
  EXPECT_LT(took, SdlDevice::kExitCloseLimit.count() * kMs + 400 * kMs);
  EXPECT_TRUE(still_closing) << "the device closed while nobody read its samples";
  EXPECT_TRUE(closed) << "the device never closed";
  EXPECT_TRUE(Eventually([&] { return device.expired(); })) << "the device's thread never ended";
}

TEST_F(SdlOutputTest, DeviceThatStopsTakingTonesIsGivenUpAndSaysWhy) {
  // The disk driver now waits 1.5 s between buffers: a device that has
  // stopped, whose callback takes none of the tones that come due.
  setenv("SDL_DISKAUDIODELAY", "1500", 1);
  SdlOutput& output = Open();
  WaitInPlay(output);
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
  for (std::size_t n = 0; n < ToneSchedule::kCapacity + 16; ++n) {
    output.Play(Tone{HostNow(), kMs, 440});
  }
  EXPECT_EQ(output.UnavailableReason(), "sound unavailable: the sound device stopped taking tones");
  // Given up for the rest of the run: the device closes, and the game goes
  // on as without one.
  EXPECT_TRUE(Eventually([&] { return !output.DeviceOpen(); }));
  GoOnWithoutSound(output);
  EXPECT_FALSE(output.DeviceOpen());
}

}  // namespace
}  // namespace korvand::hosts
