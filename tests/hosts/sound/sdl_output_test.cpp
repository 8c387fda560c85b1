// The SDL output on SDL's disk driver, which writes the device's samples to
// a file at about real-time pace: what the file holds is what a sound card
// would have played.
#include "hosts/sound/sdl_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
constexpr int kRate = SdlOutput::kSampleRate;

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
    std::filesystem::remove(file_);
  }

  // The host's clock: the steady clock with the suspended time left out.
  Micros HostNow() const {
    return SteadyNow() - suspended_ - (paused_since_ ? SteadyNow() - paused_since_ : 0);
  }

  SdlOutput& Open() {
    output_ = std::make_unique<SdlOutput>([this] { return HostNow(); });
    return *output_;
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
  output.Active();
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
}

TEST_F(SdlOutputTest, IdleClosesOnceTheSchedulePlayedOutAndActiveReopens) {
  SdlOutput& output = Open();
  const Micros end = HostNow() + 300 * kMs;
  output.Play(Tone{end - 200 * kMs, 200 * kMs, 440});
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
  output.Idle();
  ASSERT_TRUE(Eventually([&] { return !output.DeviceOpen(); }));
  EXPECT_GE(HostNow(), end + SdlOutput::kIdleLinger) << "closed while sound was due";
  output.Active();
  EXPECT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
}

TEST_F(SdlOutputTest, NothingOpensBeforeTheGameFirstWaitsOrPlays) {
  // The first screen is drawn before the first wait: SDL must not compete
  // with it for the processor or the disk.
  SdlOutput& output = Open();
  WaitFor(200 * kMs);
  EXPECT_FALSE(output.DeviceOpen());
  EXPECT_EQ(SamplesWritten(), 0u);
  output.Active();
  EXPECT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
}

TEST_F(SdlOutputTest, KeyWaitsCloseNothingWhileTheGameGoesOn) {
  // Idle, then Active again well within the linger: the device stays open.
  SdlOutput& output = Open();
  output.Active();
  ASSERT_TRUE(Eventually([&] { return output.DeviceOpen(); }));
  for (int key = 0; key < 5; ++key) {
    output.Idle();
    WaitFor(50 * kMs);
    output.Active();
    EXPECT_TRUE(output.DeviceOpen());
  }
  WaitFor(SdlOutput::kIdleLinger);
  EXPECT_TRUE(output.DeviceOpen());
}

TEST_F(SdlOutputTest, DriverThatCannotOpenLeavesSilenceAndSaysWhyInOneLine) {
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  SdlOutput& output = Open();
  output.Play(Tone{HostNow(), 100 * kMs, 440});
  const std::string reason = output.UnavailableReason();
  EXPECT_NE(reason.find("nonexistent"), std::string::npos) << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos);
  EXPECT_FALSE(output.DeviceOpen());
  // Everything else goes on as if sound were there.
  output.Stop();
  output.Idle();
  output.Active();
  output.Play(Tone{HostNow(), 100 * kMs, 440});
  EXPECT_EQ(output.UnavailableReason(), reason);
}

TEST_F(SdlOutputTest, LibraryThatCannotBeLoadedLeavesSilenceAndSaysWhyInOneLine) {
  output_ = std::make_unique<SdlOutput>([this] { return HostNow(); }, "libkorvand-absent.so.0");
  SdlOutput& output = *output_;
  output.Play(Tone{HostNow(), 100 * kMs, 440});
  const std::string reason = output.UnavailableReason();
  EXPECT_EQ(reason.rfind("sound unavailable: libkorvand-absent.so.0 could not be loaded (", 0), 0u)
      << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos);
  EXPECT_FALSE(output.DeviceOpen());
  output.Stop();
  output.Idle();
  output.Active();
  output.Play(Tone{HostNow(), 100 * kMs, 440});
  EXPECT_EQ(output.UnavailableReason(), reason);
  EXPECT_EQ(SamplesWritten(), 0u);
}

}  // namespace
}  // namespace korvand::hosts
