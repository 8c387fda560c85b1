// A whole program on the scripted host, with a record of every frame's end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/operations.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/platform.h"
#include "tests/support/ship_oracle.h"

namespace korvand::testing {

using game::GameState;
using hosts::ScriptedHost;
using platform::Key;
using platform::Micros;
using platform::Screen;

inline constexpr Micros kSecond = 1'000'000;

// The sight's two forms: ▄▄▄▄▌╬▐▄▄▄▄ and ▄▄▄▄▌ ▐▄▄▄▄.
inline const std::string kSightArmed = "\xDC\xDC\xDC\xDC\xDD\xCE\xDE\xDC\xDC\xDC\xDC";
inline const std::string kSightEmpty = "\xDC\xDC\xDC\xDC\xDD \xDE\xDC\xDC\xDC\xDC";
inline constexpr Micros TimeOfDay(int h, int m, int s) {
  return ((h * 60 + m) * 60 + s) * kSecond;
}

// What a frame left behind: the screen and the state as the next frame begins.
struct FrameEnd {
  Micros time;
  Screen screen;
  GameState state;
};

// How a run ended.
enum class Ended { kExit, kScriptRanOut, kStopped };

struct StopRun {};

class Harness {
 public:
  explicit Harness(Micros time_of_day = TimeOfDay(10, 15, 7), int fps = 10)
      : host(time_of_day), platform(host, {.frames_per_second = fps}), game(platform) {
    host.OnFrame([this](long frame) {
      if (frame > 1)
        frames.push_back(FrameEnd{host.Now(), platform.screen(), game.state()});
      if (frame == stop_at_frame)
        throw StopRun{};
      if (on_frame)
        on_frame(frame);
    });
  }

  // The title's key and Enter for the instructions, at once.
  Harness& PassTitleAndInstructions() {
    host.TypeAt(0, "x\r");
    return *this;
  }

  // Runs the program until it exits, the script runs out, or frame `stop`
  // would begin.
  Ended Run(long stop = -1) {
    stop_at_frame = stop;
    try {
      status = platform::PlatformRun(host, [this] { game::RunProgram(game); });
      return Ended::kExit;
    } catch (const hosts::ScriptEnded&) {
      return Ended::kScriptRanOut;
    } catch (const StopRun&) {
      return Ended::kStopped;
    }
  }

  // The screen and state at the end of frame n (1-based, counted over the run).
  const FrameEnd& End(long n) const { return frames.at(n - 1); }

  const Screen& screen() const { return platform.screen(); }
  const GameState& state() const { return game.state(); }

  ScriptedHost host;
  platform::Platform platform;
  game::Game game;
  std::vector<FrameEnd> frames;
  std::function<void(long)> on_frame;
  long stop_at_frame = -1;
  int status = -1;
};

// Row text from column `from` to `to`, as code-page-437 bytes.
inline std::string Text(const Screen& screen, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c)
    text += static_cast<char>(screen.at(row, c).ch);
  return text;
}

inline std::string Row(const Screen& screen, int row) {
  return Text(screen, row, 1, screen.width);
}

// Everything in the row from `from` on, without trailing blanks.
inline std::string Trimmed(const Screen& screen, int row, int from = 1) {
  std::string text = Text(screen, row, from, screen.width);
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The first ship's kind, heading and lane for a run seeded at `second`,
// worked out from the generator's rules alone, as the soak's oracle does.
using test_support::FirstShip;
using test_support::NextValue;
using test_support::SecondFor;
using test_support::SeededState;
using test_support::ShipDraw;

}  // namespace korvand::testing

namespace korvand::testing {

// Whether a torpedo fired now would meet the current ship on its lane.
template <typename Run>
bool FiringNowHits(const Run& run) {
  const GameState& s = run.state();
  if (s.torpedo_live != 0 || s.ship_row == 1)
    return false;
  const float frames_to_lane = (20 - s.ship_row) / 2;
  const float col = s.ship_col + s.ship_step * (frames_to_lane + 1);
  const float len = static_cast<float>(run.game.sprites().at(s.ship_kind, 1).size());
  const float target = s.sight_col + 5;
  return col >= 3 && col <= 70 && col <= target && target <= col + len - 1;
}

// A gunner that never moves the sight: it fires whenever a torpedo fired now
// would meet the current ship on its lane.
inline void FireWhenSure(Harness& run) {
  run.on_frame = [&run](long) {
    if (FiringNowHits(run))
      run.host.Press(platform::keys::kF10);
  };
}

inline int CountTones(const ScriptedHost& host, int frequency) {
  int n = 0;
  for (const auto& tone : host.tones())
    n += tone.frequency == frequency;
  return n;
}

}  // namespace korvand::testing

namespace korvand::testing {

// Calls `then` once, as the first play-again question is asked, with the time.
inline void WhenAsked(Harness& run, std::function<void(Micros)> then) {
  run.host.OnGameOverShown([&run, then, done = false](float) mutable {
    if (!done) {
      done = true;
      then(run.host.Now());
    }
  });
}

}  // namespace korvand::testing
