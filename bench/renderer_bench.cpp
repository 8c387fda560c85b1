// The terminal renderer on a pseudo-terminal of 80 x 25: the bytes it
// sends for each picture of a game, beside the least the same change
// needs, and its time per picture (the comparison of the model, curses'
// own work and the write to the terminal).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/least_bytes.h"
#include "bench/pseudo_terminal.h"
#include "bench/scripted_run.h"
#include "hosts/real/terminal_screen.h"

namespace korvand::bench {
namespace {

using platform::Screen;

// The terminal type of a tmux pane here, and its colours.
constexpr const char* kTerminalType = "tmux-256color";
constexpr int kTerminalColours = 256;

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
    screen.cells[row - 1].fill(platform::Cell{32, 7, 0});
  return screen;
}

// A torpedo climbing alone from row 22 to row 2: each picture's row r holds
// what row r + 2 held before, the case curses' line scrolling can mistake
// for a scroll of the rows between.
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
  std::vector<std::size_t> sent;   // per picture after the first
  std::vector<std::size_t> least;  // the same
  std::vector<std::string> bytes;  // kept when asked for
  double show_seconds = 0;
};

// Opens the renderer on a fresh pseudo-terminal, as the host does at start,
// shows the first picture in full, then each next one as a change.
// `redraw_last`: the last picture then drawn again in full, as after a
// resize or a resume.
Rendering Render(const std::vector<Screen>& pictures, bool keep_bytes, bool redraw_last = false) {
  Rendering result;
  PseudoTerminal terminal(Screen::kRows, LeastBytes::kColumns, kTerminalType);
  std::string error;
  std::unique_ptr<hosts::TerminalScreen> screen = hosts::TerminalScreen::Open(error);
  if (!screen) {
    std::fprintf(stderr, "renderer: %s\n", error.c_str());
    std::exit(1);
  }
  screen->Resized();
  LeastBytes least(kTerminalColours);
  screen->Show(pictures.front());
  terminal.Take();
  least.Full(pictures.front());
  const auto note = [&](std::string sent, std::size_t least_bytes) {
    result.sent.push_back(sent.size());
    result.least.push_back(least_bytes);
    if (keep_bytes)
      result.bytes.push_back(std::move(sent));
  };
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    const auto start = Clock::now();
    screen->Show(pictures[i]);
    result.show_seconds += SecondsBetween(start, Clock::now());
    note(terminal.Take(), least.Change(pictures[i - 1], pictures[i]));
  }
  if (redraw_last) {
    const auto start = Clock::now();
    screen->Redraw();
    result.show_seconds += SecondsBetween(start, Clock::now());
    note(terminal.Take(), least.Full(pictures.back()));
  }
  screen->Close();
  terminal.Take();
  return result;
}

struct Totals {
  double sent = 0, least = 0;
  double worst_ratio = 0;
  std::size_t worst_index = 0;
};

Totals Sum(const Rendering& r) {
  Totals t;
  for (std::size_t i = 0; i < r.sent.size(); ++i) {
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
  return t;
}

// KORVAND_BENCH_BYTES=1 prints the worst picture's bytes, escaped.
void ShowWorst(const char* name, const Rendering& r, const Totals& t) {
  if (std::getenv("KORVAND_BENCH_BYTES") == nullptr || r.bytes.empty())
    return;
  std::fprintf(stderr, "%s: worst picture %zu sent %zu B, least %zu B:\n  %s\n", name,
               t.worst_index, r.sent[t.worst_index], r.least[t.worst_index],
               Escaped(r.bytes[t.worst_index]).c_str());
}

void Report(benchmark::State& state, const char* name, const std::vector<Screen>& pictures,
            bool redraw_last, double frames_per_second) {
  Rendering rendering;
  for (auto _ : state) {
    rendering = Render(pictures, true, redraw_last);
    state.SetIterationTime(rendering.show_seconds / static_cast<double>(rendering.sent.size()));
  }
  const Totals t = Sum(rendering);
  const double n = static_cast<double>(rendering.sent.size());
  state.counters["pictures"] = n;
  state.counters["B_per_picture"] = t.sent / n;
  state.counters["least_B"] = t.least / n;
  state.counters["ratio"] = t.least > 0 ? t.sent / t.least : 0;
  state.counters["worst_ratio"] = t.worst_ratio;
  if (frames_per_second > 0)
    state.counters["B_per_s"] = t.sent / (n / frames_per_second);
  ShowWorst(name, rendering, t);
}

void BM_TerminalPlayNoKeys(benchmark::State& state) {
  static const std::vector<Screen> pictures = PicturesOfAGame(false);
  Report(state, "play, no keys", pictures, false, 10);
}
void BM_TerminalPlayBusy(benchmark::State& state) {
  static const std::vector<Screen> pictures = PicturesOfAGame(true);
  Report(state, "play, busy", pictures, false, 0);
}
void BM_TerminalLoneTorpedoClimb(benchmark::State& state) {
  static const std::vector<Screen> pictures = LoneTorpedoClimb();
  Report(state, "lone torpedo", pictures, false, 0);
}

// A full redraw of a busy picture, as after a resize or a resume: the
// time and bytes are the redraw's alone.
void BM_TerminalFullRedraw(benchmark::State& state) {
  static const std::vector<Screen> pictures = [] {
    std::vector<Screen> all = PicturesOfAGame(true);
    return std::vector<Screen>{all.front(), all[all.size() / 2]};
  }();
  Rendering rendering;
  for (auto _ : state) {
    rendering = Render(pictures, true, true);
    state.SetIterationTime(rendering.show_seconds / 2);
  }
  const double sent = static_cast<double>(rendering.sent.back());
  const double least = static_cast<double>(rendering.least.back());
  state.counters["B"] = sent;
  state.counters["least_B"] = least;
  state.counters["ratio"] = sent / least;
}

BENCHMARK(BM_TerminalPlayNoKeys)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalPlayBusy)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalLoneTorpedoClimb)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalFullRedraw)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvand::bench
