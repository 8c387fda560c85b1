// The terminal renderer on a pseudo-terminal of 80 x 25: the bytes it
// sends for each picture of a game, beside the floor the same change needs
// on that type of terminal (the ratio over the game, and the worst and the
// median picture's), and its time per picture (the comparison with the
// last picture, the encoding of the changed runs and the write to the
// terminal).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/least_bytes.h"
#include "bench/pseudo_terminal.h"
#include "bench/scripted_run.h"
#include "hosts/real/terminal_screen.h"
#include "hosts/real/terminfo_codes.h"
#include "hosts/terminal/screen_renderer.h"

namespace korvand::bench {
namespace {

using platform::Screen;

// The terminal types weighed: a tmux pane's (no promise that a clear
// takes the current background) and xterm's (a clear that does).
constexpr const char* kTmux = "tmux-256color";
constexpr const char* kXterm = "xterm-256color";

// Every picture the platform presented during one game (fps 10, virtual
// time), in order: what the real host is asked to show.
std::vector<Screen> PicturesOfAGame(bool busy) {
  ScriptedRun run(10);
  run.host.RecordScreens(true);
  if (busy)
    run.host.OnFrame([&run](long) { BusyGunner(run); });
  run.PlayOneGame();
  std::vector<Screen> pictures;
  for (const auto& shown : run.host.shown()) {
    if (shown.frame >= 1)
      pictures.push_back(shown.screen);
  }
  return pictures;
}

// The title, as the program shows it first.
Screen TitlePicture() {
  ScriptedRun run(10);
  run.host.RecordScreens(true);
  try {
    game::RunProgram(run.game);
  } catch (const hosts::ScriptEnded&) {
    // the title waits for a key that never comes
  }
  return run.host.shown().back().screen;
}

// The play screen with nothing on the water: the score line, the clock
// and the bottom line with the sight.
Screen EmptyWater() {
  ScriptedRun run(10);
  run.host.RecordScreens(true);
  run.host.OnFrame([](long frame) {
    if (frame == 2)
      throw game::LeaveGame{};
  });
  run.PlayOneGame();
  Screen screen = run.host.shown().back().screen;
  for (int row = 2; row <= 22; ++row)
    screen.RowToChange(row).fill(platform::Cell{32, 7, 0});
  return screen;
}

// A torpedo climbing alone from row 22 to row 2: each picture's row r holds
// what row r + 2 held before, the case a line-scrolling optimiser (as in
// curses) mistakes for a scroll of the rows between.
std::vector<Screen> LoneTorpedoClimb() {
  const Screen water = EmptyWater();
  std::vector<Screen> pictures{water};
  for (int row = 22; row >= 2; row -= 2) {
    Screen picture = water;
    picture.at(row, 40) = platform::Cell{0xBA, 15, 0};  // ║ in bright white
    pictures.push_back(picture);
  }
  pictures.push_back(water);
  return pictures;
}

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      text += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      text += code;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

struct Rendering {
  std::vector<std::size_t> sent;   // per picture; the first drawn in full
  std::vector<std::size_t> least;  // the floor, the same
  std::vector<std::string> bytes;  // kept when asked for
  std::vector<double> seconds;     // the renderer's time for each
};

// Opens the renderer on a fresh pseudo-terminal, as the host does at start,
// shows the first picture in full, then each next one as a change.
// `redraw_last`: the last picture then drawn again in full, as after a
// resize or a resume.
Rendering Render(const char* type, const std::vector<Screen>& pictures, bool redraw_last = false) {
  Rendering result;
  PseudoTerminal terminal(Screen::kRows, LeastBytes::kColumns, type);
  LeastBytes least(TerminalEntry::Read(type, Screen::kRows, LeastBytes::kColumns));
  std::unique_ptr<hosts::TerminalScreen> screen;
  try {
    screen = std::make_unique<hosts::TerminalScreen>();
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "renderer: %s\n", failure.what());
    std::exit(1);
  }
  screen->Resized();
  terminal.Take();  // the opening: modes, the second screen, a clear
  const auto note = [&](auto draw, std::size_t least_bytes) {
    const auto start = Clock::now();
    draw();
    result.seconds.push_back(SecondsBetween(start, Clock::now()));
    std::string sent = terminal.Take();
    result.sent.push_back(sent.size());
    result.least.push_back(least_bytes);
    result.bytes.push_back(std::move(sent));
  };
  note([&] { screen->Show(pictures.front()); }, least.Full(pictures.front()));
  for (std::size_t i = 1; i < pictures.size(); ++i)
    note([&] { screen->Show(pictures[i]); }, least.Change(pictures[i - 1], pictures[i]));
  if (redraw_last)
    note([&] { screen->Redraw(); }, least.Full(pictures.back()));
  screen->Close();
  terminal.Take();
  return result;
}

struct Totals {
  double sent = 0, least = 0;
  double worst_ratio = 0, median_ratio = 0;
  std::size_t worst_index = 0;
  int below_floor = 0;  // pictures sent in fewer bytes than the floor: a floor that is not one
};

// The changes alone: the first picture, drawn in full, is left out.
Totals SumOfChanges(const Rendering& r) {
  Totals t;
  for (std::size_t i = 1; i < r.sent.size(); ++i) {
    t.sent += static_cast<double>(r.sent[i]);
    t.least += static_cast<double>(r.least[i]);
    if (r.least[i] > 0) {
      const double ratio = static_cast<double>(r.sent[i]) / static_cast<double>(r.least[i]);
      if (ratio > t.worst_ratio) {
        t.worst_ratio = ratio;
        t.worst_index = i;
      }
    } else if (r.sent[i] > 0 && t.worst_ratio < 1e9) {
      t.worst_ratio = 1e9;  // bytes for no change at all
      t.worst_index = i;
    }
  }
  std::vector<double> ratios;
  for (std::size_t i = 1; i < r.sent.size(); ++i) {
    if (r.sent[i] < r.least[i])
      ++t.below_floor;
    if (r.least[i] > 0)
      ratios.push_back(static_cast<double>(r.sent[i]) / static_cast<double>(r.least[i]));
  }
  if (!ratios.empty()) {
    std::sort(ratios.begin(), ratios.end());
    t.median_ratio = ratios[ratios.size() / 2];
  }
  return t;
}

// KORVAND_BENCH_BYTES=worst prints the bytes of the picture with the
// worst ratio, escaped, to standard error; =all prints every picture's.
void ShowPictures(const char* name, const Rendering& r, std::size_t worst) {
  const char* show = std::getenv("KORVAND_BENCH_BYTES");
  if (show == nullptr)
    return;
  const bool all = std::string(show) == "all";
  for (std::size_t i = 0; i < r.bytes.size(); ++i) {
    if (all || i == worst)
      std::fprintf(stderr, "%s: picture %zu%s sent %zu B, least %zu B:\n  %s\n", name, i,
                   i == worst ? " (worst)" : "", r.sent[i], r.least[i],
                   Escaped(r.bytes[i]).c_str());
  }
}

void Report(benchmark::State& state, const char* type, const char* name,
            const std::vector<Screen>& pictures, double frames_per_second) {
  Rendering rendering;
  for (auto _ : state) {
    rendering = Render(type, pictures);
    double seconds = 0;
    for (std::size_t i = 1; i < rendering.seconds.size(); ++i)
      seconds += rendering.seconds[i];
    state.SetIterationTime(seconds / static_cast<double>(rendering.seconds.size() - 1));
  }
  const Totals t = SumOfChanges(rendering);
  const double n = static_cast<double>(rendering.sent.size() - 1);
  state.counters["pictures"] = n;
  state.counters["B_per_picture"] = t.sent / n;
  state.counters["least_B"] = t.least / n;
  state.counters["ratio"] = t.least > 0 ? t.sent / t.least : 0;
  state.counters["worst_ratio"] = t.worst_ratio;
  state.counters["median_ratio"] = t.median_ratio;
  state.counters["below_floor"] = t.below_floor;
  if (frames_per_second > 0)
    state.counters["B_per_s"] = t.sent / (n / frames_per_second);
  ShowPictures(name, rendering, t.worst_index);
}

void BM_TerminalPlayNoKeys(benchmark::State& state, const char* type) {
  static const std::vector<Screen> pictures = PicturesOfAGame(false);
  Report(state, type, "play, no keys", pictures, 10);
}
void BM_TerminalPlayBusy(benchmark::State& state, const char* type) {
  static const std::vector<Screen> pictures = PicturesOfAGame(true);
  Report(state, type, "play, busy", pictures, 0);
}
void BM_TerminalLoneTorpedoClimb(benchmark::State& state, const char* type) {
  static const std::vector<Screen> pictures = LoneTorpedoClimb();
  Report(state, type, "lone torpedo", pictures, 0);
}

// Whole pictures: the title as the program's first screen (40 columns,
// each cell doubled), and a busy picture of play drawn again in full, as
// after a resize or a resume.
void FullPicture(benchmark::State& state, const char* type, const char* name,
                 const std::vector<Screen>& pictures, bool redraw_last) {
  Rendering rendering;
  for (auto _ : state) {
    rendering = Render(type, pictures, redraw_last);
    state.SetIterationTime(rendering.seconds.back());
  }
  const double sent = static_cast<double>(rendering.sent.back());
  const double least = static_cast<double>(rendering.least.back());
  state.counters["B"] = sent;
  state.counters["least_B"] = least;
  state.counters["ratio"] = sent / least;
  ShowPictures(name, rendering, rendering.sent.size() - 1);
}

void BM_TerminalTitleFirstScreen(benchmark::State& state, const char* type) {
  static const std::vector<Screen> pictures{TitlePicture()};
  FullPicture(state, type, "title", pictures, false);
}
void BM_TerminalPlayFullRedraw(benchmark::State& state, const char* type) {
  static const std::vector<Screen> pictures = [] {
    const std::vector<Screen> all = PicturesOfAGame(true);
    return std::vector<Screen>{all[all.size() / 2]};
  }();
  FullPicture(state, type, "full redraw", pictures, true);
}

// The renderer alone, in memory: each picture of a busy game made from its
// model, compared once with the one shown and encoded; no write.
void BM_TerminalRendererAlone(benchmark::State& state, const char* type) {
  static const std::vector<Screen> pictures = PicturesOfAGame(true);
  hosts::TerminalCodes codes;
  if (!WithTerminalType(type, [&] { codes = hosts::ReadTerminalCodes(); })) {
    state.SkipWithError("no terminfo entry");
    return;
  }
  hosts::ScreenRenderer renderer(
      codes, [](char32_t) { return true; }, Screen::kRows, LeastBytes::kColumns);
  std::string out;
  renderer.Show(pictures.front(), out);
  std::size_t next = 1;
  double bytes = 0;
  for (auto _ : state) {
    out.clear();
    renderer.Show(pictures[next], out);
    benchmark::DoNotOptimize(out.data());
    bytes += static_cast<double>(out.size());
    next = next + 1 == pictures.size() ? 1 : next + 1;
  }
  state.counters["B_per_picture"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

#define KORVAND_FOR_EACH_TYPE(bench, iterations)   \
  BENCHMARK_CAPTURE(bench, tmux_256color, kTmux)   \
      ->UseManualTime()                            \
      ->Iterations(iterations)                     \
      ->Unit(benchmark::kMicrosecond);             \
  BENCHMARK_CAPTURE(bench, xterm_256color, kXterm) \
      ->UseManualTime()                            \
      ->Iterations(iterations)                     \
      ->Unit(benchmark::kMicrosecond)

KORVAND_FOR_EACH_TYPE(BM_TerminalPlayNoKeys, 5);
KORVAND_FOR_EACH_TYPE(BM_TerminalPlayBusy, 5);
KORVAND_FOR_EACH_TYPE(BM_TerminalLoneTorpedoClimb, 20);
KORVAND_FOR_EACH_TYPE(BM_TerminalTitleFirstScreen, 20);
KORVAND_FOR_EACH_TYPE(BM_TerminalPlayFullRedraw, 20);
BENCHMARK_CAPTURE(BM_TerminalRendererAlone, tmux_256color, kTmux)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalRendererAlone, xterm_256color, kXterm)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvand::bench
