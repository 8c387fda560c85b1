// The audio worklet's own copy of the square-wave renderer, as a small
// module with no runtime: the page hands it the tones by messages and the
// worklet asks it for each block of samples.
#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "hosts/sound/square_wave.h"
#include "hosts/sound/tone_schedule.h"

namespace {

constexpr std::size_t kLongestBlock = 4096;

std::optional<korvand::hosts::ToneSchedule> g_schedule;
std::optional<korvand::hosts::SquareWave> g_wave;
std::array<float, kLongestBlock> g_block{};

}  // namespace

extern "C" {

// The first sample rendered sounds at game time `first_sample_time`.
__attribute__((export_name("sound_start"))) void SoundStart(int sample_rate,
                                                            double first_sample_time) {
  g_schedule.emplace();
  g_wave.emplace(sample_rate, static_cast<korvand::platform::Micros>(first_sample_time));
}

__attribute__((export_name("sound_tone"))) void SoundTone(double start, double length,
                                                          int frequency) {
  if (g_schedule)
    static_cast<void>(g_schedule->Append(
        korvand::platform::Tone{.start = static_cast<korvand::platform::Micros>(start),
                                .length = static_cast<korvand::platform::Micros>(length),
                                .frequency = frequency}));
}

__attribute__((export_name("sound_stop"))) void SoundStopAt(double at) {
  if (g_schedule)
    g_schedule->Clear(static_cast<korvand::platform::Micros>(at));
}

// `count` samples whose first should sound at game time `time`; the
// block's address in the module's memory.
__attribute__((export_name("sound_render"))) float* SoundRender(int count, double time) {
  const std::size_t size = count < 0 ? 0 : std::min<std::size_t>(count, kLongestBlock);
  if (!g_wave)
    return g_block.data();
  g_wave->Align(static_cast<korvand::platform::Micros>(time));
  g_wave->Render(std::span<float>(g_block.data(), size), *g_schedule);
  return g_block.data();
}
}
