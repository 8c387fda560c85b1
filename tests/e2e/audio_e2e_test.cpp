// The real binary in a detached tmux pane, with SDL's disk driver standing
// in for the sound card: a torpedo fired and run to the top must leave the
// shot and the end note in the device's samples, and the game must keep the
// same frame pace whether sound plays, is muted, or cannot be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/hosts/sound/audio_signal.h"

namespace korvand::hosts {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::SoundingStretches;
using testing::ZeroCrossingFrequency;

constexpr int kDiskRate = 48'000;  // what the output asks SDL for

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      output.append(buffer, read);
    }
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The column (from 1) of the byte at `offset`, counting characters, not bytes.
int ColumnOf(const std::string& line, std::size_t offset) {
  int column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return column;
}

// One private tmux server with the game in its only pane.
class Pane {
 public:
  Pane(const std::string& name, const std::string& command)
      : tmux_("env LANG=C.UTF-8 tmux -u -f /dev/null -L " + name + " ") {
    std::system((tmux_ + "new-session -d -x 80 -y 25 -s game " + Quoted(command)).c_str());
    socket_ = Output(tmux_ + "display-message -p '#{socket_path}'");
    while (!socket_.empty() && socket_.back() == '\n') {
      socket_.pop_back();
    }
  }
  ~Pane() {
    std::system((tmux_ + "kill-server 2>/dev/null").c_str());
    if (!socket_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(socket_, ignored);
    }
  }

  void Send(const std::string& keys) { std::system((tmux_ + "send-keys -t game " + keys).c_str()); }
  std::vector<std::string> Screen() { return Lines(Output(tmux_ + "capture-pane -p -t game")); }

 private:
  std::string tmux_;
  std::string socket_;
};

bool Eventually(const std::function<bool()>& done, milliseconds timeout) {
  const auto give_up = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > give_up) {
      return false;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

bool Shows(const std::vector<std::string>& screen, const std::string& text) {
  for (const auto& line : screen) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The top line during play: "  score  0         Time   59".
struct TopLine {
  int score;
  int time;
};
std::optional<TopLine> ReadTopLine(const std::vector<std::string>& screen) {
  if (screen.empty()) {
    return std::nullopt;
  }
  int score = 0;
  int time = 0;
  if (std::sscanf(screen[0].c_str(), " score %d Time %d", &score, &time) != 2) {
    return std::nullopt;
  }
  return TopLine{score, time};
}

constexpr const char* kCrosshair = "\u256c";  // in the armed sight on row 23

std::optional<int> CrosshairColumn(const std::vector<std::string>& screen) {
  if (screen.size() < 23) {
    return std::nullopt;
  }
  const std::size_t at = screen[22].find(kCrosshair);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return ColumnOf(screen[22], at);
}

// The ship on the lanes (rows 4, 6, 8, 10): where it covers, which way it goes.
struct Ship {
  int row;
  int first;  // columns it covers
  int last;
  int heading;  // -1 left, +1 right, 0 not known from its text
};
std::optional<Ship> FindShip(const std::vector<std::string>& screen) {
  struct Form {
    const char* text;
    int heading;
  };
  static const Form forms[] = {
      {"<Pt", -1}, {"Pt>", +1}, {"<Sub+", -1}, {"+Sub>", +1}, {"\\Tanker/", 0}};
  for (int row : {4, 6, 8, 10}) {
    if (screen.size() < static_cast<std::size_t>(row)) {
      continue;
    }
    const std::string& line = screen[row - 1];
    for (const Form& form : forms) {
      const std::size_t at = line.find(form.text);
      if (at != std::string::npos) {
        const int first = ColumnOf(line, at);
        return Ship{row, first, first + static_cast<int>(std::string(form.text).size()) - 1,
                    form.heading};
      }
    }
  }
  return std::nullopt;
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

class SoundEndToEnd : public ::testing::TestWithParam<Device> {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("KORVAND_BINARY");
    if (binary == nullptr || !std::filesystem::exists(binary)) {
      GTEST_SKIP() << "KORVAND_BINARY does not name the game";
    }
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed";
    }
    binary_ = binary;
    const std::string base =
        (std::filesystem::temp_directory_path() / "korvand-audio-e2e-").string() +
        std::to_string(getpid()) + "-" + GetParam().name;
    samples_file_ = base + ".raw";
    errors_file_ = base + ".err";
    status_file_ = base + ".status";
    library_dir_ = base + ".lib";
    if (GetParam().damaged_library) {
      std::filesystem::create_directory(library_dir_);
      std::ofstream(library_dir_ + "/libSDL2-2.0.so.0") << "not a library\n";
    }
    socket_ = "korvand-audio-" + std::to_string(getpid()) + "-" + GetParam().name;
  }
  void TearDown() override {
    pane_.reset();
    for (const auto& file : {samples_file_, errors_file_, status_file_}) {
      std::filesystem::remove(file);
    }
    std::filesystem::remove_all(library_dir_);
  }

  void Start() {
    const Device& setup = GetParam();
    const std::string command = "env LANG=C.UTF-8 SDL_AUDIODRIVER=" + std::string(setup.driver) +
                                " SDL_DISKAUDIOFILE=" + samples_file_ +
                                (setup.damaged_library ? " LD_LIBRARY_PATH=" + library_dir_ : "") +
                                " " + binary_ + (setup.mute ? " --mute" : "") + " 2>" +
                                errors_file_ + "; echo $? >" + status_file_ + "; sleep 600";
    pane_ = std::make_unique<Pane>(socket_, command);
  }

  std::vector<float> Samples() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(samples_file_, error);
    std::vector<float> samples(error ? 0 : size / sizeof(float));
    std::ifstream in(samples_file_, std::ios::binary);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
  }

  std::string binary_;
  std::string samples_file_;
  std::string errors_file_;
  std::string status_file_;
  std::string library_dir_;
  std::string socket_;
  std::unique_ptr<Pane> pane_;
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
  std::vector<std::string> screen;
  auto showing = [&](const std::string& text) {
    return Eventually(
        [&] {
          screen = pane_->Screen();
          return Shows(screen, text);
        },
        milliseconds(10'000));
  };
  ASSERT_TRUE(showing("P R E S S")) << "no title";
  pane_->Send("x");
  ASSERT_TRUE(showing("Press RETURN key to begin")) << "no instructions";
  pane_->Send("Enter");
  ASSERT_TRUE(showing("Time")) << "no play";

  // Every change of the clock on the top line (ten frames each), with the
  // moment it was first seen; the torpedo fired when no ship can meet it.
  std::vector<std::pair<int, Clock::time_point>> clock_changes;
  std::optional<Clock::time_point> fired;
  std::optional<Ship> last_ship;
  bool back_at_the_top = false;
  bool seen_empty_sight = false;
  const auto give_up = Clock::now() + milliseconds(30'000);
  while (Clock::now() < give_up) {
    screen = pane_->Screen();
    const auto now = Clock::now();
    const auto top = ReadTopLine(screen);
    if (!top) {
      continue;
    }
    ASSERT_EQ(top->score, 0) << "the torpedo hit a ship: the run has explosion notes";
    if (clock_changes.empty() || clock_changes.back().first != top->time) {
      clock_changes.emplace_back(top->time, now);
    }
    const auto crosshair = CrosshairColumn(screen);
    if (!fired && crosshair && clock_changes.size() >= 2) {
      std::optional<Ship> ship = FindShip(screen);
      if (ship && ship->heading == 0 && last_ship && last_ship->row == ship->row) {
        ship->heading = ship->first < last_ship->first ? -1 : +1;
      }
      last_ship = ship;
      // A ship going away from the torpedo's column, or none: the next one
      // enters at an edge and needs more frames to get there than the torpedo.
      const bool clear = !ship || (ship->heading < 0 && ship->last < *crosshair) ||
                         (ship->heading > 0 && ship->first > *crosshair);
      if (clear) {
        pane_->Send("F10");
        fired = now;
      }
    } else if (fired && !crosshair) {
      seen_empty_sight = true;
    } else if (fired && seen_empty_sight && crosshair) {
      back_at_the_top = true;
    }
    // Done once three more clock changes have followed the firing.
    if (back_at_the_top) {
      int after = 0;
      for (const auto& change : clock_changes) {
        after += change.second > *fired ? 1 : 0;
      }
      if (after >= 3) {
        break;
      }
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_TRUE(fired) << "never a moment to fire";
  ASSERT_TRUE(back_at_the_top) << "the torpedo did not come back to the sight";

  // Thirty frames that span the shot and the end note: three seconds at the
  // game's ten frames a second, whatever the sound does.
  std::size_t before = 0;
  while (before + 1 < clock_changes.size() && clock_changes[before + 1].second < *fired) {
    ++before;
  }
  ASSERT_LT(before + 3, clock_changes.size());
  EXPECT_EQ(clock_changes[before].first - clock_changes[before + 3].first, 3);
  const double seconds =
      std::chrono::duration<double>(clock_changes[before + 3].second - clock_changes[before].second)
          .count();
  EXPECT_NEAR(seconds, 3.0, 0.15) << "thirty frames took " << seconds << " s";

  if (setup.sound_expected) {
    // The shot (50 Hz, 8 ticks: 440 ms) and the end note (110 Hz, 25 ms).
    std::vector<float> samples;
    EXPECT_TRUE(Eventually(
        [&] {
          samples = Samples();
          return HoldsTone(samples, 50.0, 380.0, 460.0) && HoldsTone(samples, 110.0, 20.0, 30.0);
        },
        milliseconds(5'000)))
        << "the device's samples lack the shot or the end note; they hold" << Described(samples);
  }

  pane_->Send("F1");
  ASSERT_TRUE(showing("try again?"));
  pane_->Send("n Enter");
  std::string status;
  ASSERT_TRUE(Eventually(
      [&] {
        std::ifstream in(status_file_);
        return static_cast<bool>(std::getline(in, status));
      },
      milliseconds(10'000)))
      << "the game did not end";
  EXPECT_EQ(status, "0");
  std::ifstream errors(errors_file_);
  const std::vector<std::string> said =
      Lines(std::string(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()));
  if (setup.reason != nullptr) {
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("sound unavailable: ", 0), 0u) << said[0];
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
}  // namespace korvand::hosts
