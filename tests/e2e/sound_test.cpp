// The real binary in a detached tmux pane, with SDL's disk driver standing
// in for the sound card: a torpedo fired and run to the top must leave the
// shot and the end note in the device's samples, and the game must keep the
// same frame pace whether sound plays, is muted, or cannot be had.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/hosts/sound/audio_signal.h"

namespace korvand::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using hosts::testing::SoundingStretches;
using hosts::testing::ZeroCrossingFrequency;
using std::chrono::milliseconds;

constexpr int kDiskRate = 48'000;           // what the output asks SDL for
constexpr char kSamples[] = "samples.raw";  // in the pane's directory, where the game runs

// The score on the top line during play: "  score  0         Time   59".
std::optional<int> ScoreShown(const Picture& picture) {
  int score = 0;
  int time = 0;
  if (std::sscanf(picture.RowText(1).c_str(), " score %d Time %d", &score, &time) != 2)
    return std::nullopt;
  return score;
}

struct Device {
  const char* name;
  const char* driver;  // SDL_AUDIODRIVER
  bool mute;
  bool sound_expected;  // the disk file must hold the tones
  // What the one line on standard error after the run must say, or nullptr
  // when nothing may be said.
  const char* reason;
  // A file that is no library found first under SDL's name, as if the
  // library had been damaged: it cannot be loaded.
  bool damaged_library = false;
};

void PrintTo(const Device& device, std::ostream* out) {
  *out << device.name;
}

class SoundEndToEnd : public EndToEnd, public ::testing::WithParamInterface<Device> {
 protected:
  void Start() {
    const Device& setup = GetParam();
    OpenPane();
    LaunchOptions options{.environment = {std::string("SDL_AUDIODRIVER=") + setup.driver,
                                          std::string("SDL_DISKAUDIOFILE=") + kSamples}};
    if (setup.damaged_library) {
      const std::filesystem::path library = pane().files().path() / "lib";
      std::filesystem::create_directory(library);
      std::ofstream(library / "libSDL2-2.0.so.0") << "not a library\n";
      options.environment.push_back("LD_LIBRARY_PATH=" + library.string());
    }
    if (setup.mute)
      options.arguments.push_back("--mute");
    StartGame(options);
  }

  std::vector<float> Samples() {
    const std::filesystem::path file = pane().files().path() / kSamples;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::vector<float> samples(error ? 0 : size / sizeof(float));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
  }
};

// A stretch of sound of about `frequency`, for `shortest` to `longest` ms.
bool HoldsTone(const std::vector<float>& samples, double frequency, double shortest,
               double longest) {
  for (const auto& stretch : SoundingStretches(samples)) {
    const double ms = static_cast<double>(stretch.length()) * 1000.0 / kDiskRate;
    if (ms < shortest || ms > longest) {
      continue;
    }
    const double measured = ZeroCrossingFrequency(samples, stretch.first, stretch.last, kDiskRate);
    if (std::abs(measured - frequency) <= 0.01 * frequency) {
      return true;
    }
  }
  return false;
}

// What a failed search found instead: each stretch's length and pitch.
std::string Described(const std::vector<float>& samples) {
  std::ostringstream out;
  for (const auto& stretch : SoundingStretches(samples)) {
    out << " [" << static_cast<double>(stretch.first) * 1000.0 / kDiskRate
        << " ms: " << static_cast<double>(stretch.length()) * 1000.0 / kDiskRate << " ms of "
        << ZeroCrossingFrequency(samples, stretch.first, stretch.last, kDiskRate) << " Hz]";
  }
  return out.str();
}

TEST_P(SoundEndToEnd, TorpedoRunToTheTopSoundsAndKeepsTheFramePace) {
  const Device& setup = GetParam();
  Start();
  ASSERT_TRUE(GoToPlayfield()) << PaneText();

  // Every change of the clock on the top line (ten frames each), with the
  // moment it was first seen; the torpedo fired when no ship can meet it.
  std::vector<std::pair<int, Clock::time_point>> clock_changes;
  std::optional<Clock::time_point> fired;
  std::optional<ShipSeen> last_ship;
  bool back_at_the_top = false;
  bool seen_empty_sight = false;
  const auto give_up = Clock::now() + milliseconds(30'000);
  while (Clock::now() < give_up) {
    const Picture picture = pane().Capture();
    const auto now = Clock::now();
    const auto score = ScoreShown(picture);
    if (!score)
      continue;
    ASSERT_EQ(*score, 0) << "the torpedo hit a ship: the run has explosion notes";
    const int time = ClockValue(picture);
    if (clock_changes.empty() || clock_changes.back().first != time)
      clock_changes.emplace_back(time, now);
    const bool armed = SightArmed(picture);
    if (!fired && armed && clock_changes.size() >= 2) {
      const int crosshair = SightColumn(picture) + 5;
      std::optional<ShipSeen> ship = ShipOnTheLanes(picture);
      if (ship && ship->heading == 0 && last_ship && last_ship->lane == ship->lane)
        ship->heading = ship->first < last_ship->first ? -1 : +1;
      last_ship = ship;
      // A ship going away from the torpedo's column, or none: the next one
      // enters at an edge and needs more frames to get there than the torpedo.
      const bool clear = !ship || (ship->heading < 0 && ship->last < crosshair) ||
                         (ship->heading > 0 && ship->first > crosshair);
      if (clear) {
        pane().Keys({"F10"});
        fired = now;
      }
    } else if (fired && !armed) {
      seen_empty_sight = true;
    } else if (fired && seen_empty_sight && armed) {
      back_at_the_top = true;
    }
    // Done once three more clock changes have followed the firing.
    if (back_at_the_top) {
      int after = 0;
      for (const auto& change : clock_changes)
        after += change.second > *fired ? 1 : 0;
      if (after >= 3)
        break;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_TRUE(fired) << "never a moment to fire";
  ASSERT_TRUE(back_at_the_top) << "the torpedo did not come back to the sight";

  // Thirty frames that span the shot and the end note: three seconds at the
  // game's ten frames a second, whatever the sound does.
  std::size_t before = 0;
  while (before + 1 < clock_changes.size() && clock_changes[before + 1].second < *fired)
    ++before;
  ASSERT_LT(before + 3, clock_changes.size());
  EXPECT_EQ(clock_changes[before].first - clock_changes[before + 3].first, 3);
  const double seconds =
      std::chrono::duration<double>(clock_changes[before + 3].second - clock_changes[before].second)
          .count();
  // Never faster than its pace, and never held up by the device; the slack
  // above is for a busy machine.
  EXPECT_GE(seconds, 2.7) << "thirty frames took " << seconds << " s";
  EXPECT_LE(seconds, 4.0) << "thirty frames took " << seconds << " s";

  QuitFromPlayfield();
  if (setup.sound_expected) {
    // The shot (50 Hz, 8 ticks: 440 ms) and the end note (110 Hz, 25 ms).
    // The disk driver writes its file through a stdio buffer: the last
    // samples before the callback is held are in it only once the device
    // has closed, with the program's end.
    const std::vector<float> samples = Samples();
    EXPECT_TRUE(HoldsTone(samples, 50.0, 380.0, 460.0) && HoldsTone(samples, 110.0, 20.0, 30.0))
        << "the device's samples lack the shot or the end note; they hold" << Described(samples);
  }
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  const std::vector<std::string> said = game().StandardErrorLines();
  if (setup.reason != nullptr) {
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("korvand: sound unavailable: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find(setup.reason), std::string::npos) << said[0];
  } else {
    EXPECT_TRUE(said.empty()) << said.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SoundEndToEnd,
    ::testing::Values(Device{"disk", "disk", false, true, nullptr},
                      Device{"mute", "disk", true, false, nullptr},
                      Device{"unavailable", "nonexistent", false, false, "nonexistent"},
                      Device{"unloadable", "disk", false, false,
                             "libSDL2-2.0.so.0 could not be loaded", true}),
    [](const ::testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e
