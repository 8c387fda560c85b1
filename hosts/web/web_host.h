// The host on a web page: the screen model handed to the page's canvas as
// cells, keys decoded from the bytes a terminal would send for the page's
// key events, the game clock and the time of day from the browser, and
// the tones handed to the page's audio worklet. Every wait yields to the
// browser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/key_decoder.h"
#include "hosts/web/cell_picture.h"
#include "hosts/web/screen_name.h"
#include "platform/host.h"
#include "platform/replay_file.h"

namespace korvand::hosts {

// Reads the text of a file the player handed over, named `name`: the
// replay, or nothing with `problem` set to the line to tell.
using ReplayReader = std::function<std::optional<platform::Replay>(
    std::string_view text, std::string_view name, std::string& problem)>;

class WebHost final : public platform::Host {
 public:
  WebHost(bool mute, ReplayReader read_replay)
      : mute_(mute), read_replay_(std::move(read_replay)) {}

  void Present(const platform::Screen& screen) override;
  void Wait(platform::Micros deadline) override;
  std::optional<platform::Key> TakeKey() override;
  platform::Micros Now() override;
  platform::Micros TimeOfDay() override;
  void SoundPlay(const platform::Tone& tone) override;
  void SoundStop() override;
  void ReportFatal(const char* report) override;
  void FrameBegins(long frame) override;
  void GameBegins() override;
  void GameOverShown(float score) override;

  // The program has ended: the page says so and offers another run, which
  // starts from a fresh title, or a replay the player hands over. The
  // replay to show, or nothing for another run.
  [[nodiscard]] std::optional<platform::Replay> AwaitChoice();
  // A replay the player handed over while the program ran, which ended it.
  [[nodiscard]] std::optional<platform::Replay> TakeReplay();
  // A line for the player beside the game.
  static void Tell(const std::string& text);

 private:
  // Feeds the decoder every key event the page holds. Each event's bytes
  // are whole, so one that leaves the decoder unfinished was a lone Escape.
  void TakeInput();
  // Reads the replay file the player handed over, if any: true when it is
  // one, kept for TakeReplay; a file that is none is told of and dropped.
  bool ReadOfferedReplay();

  bool mute_;
  ReplayReader read_replay_;
  std::optional<platform::Replay> offered_;
  KeyDecoder decoder_;
  CellPicture picture_;
  ScreenName screen_name_;
  std::string shown_name_;
  int cursor_row_ = 0, cursor_col_ = 0;
  bool cursor_visible_ = false;
};

}  // namespace korvand::hosts
