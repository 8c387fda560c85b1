// The host on a web page: the screen model handed to the page's canvas as
// cells, keys decoded from the bytes a terminal would send for the page's
// key events, the game clock and the time of day from the browser, and
// the tones handed to the page's audio worklet. Every wait yields to the
// browser.
#pragma once

#include <optional>
#include <string>

#include "hosts/terminal/key_decoder.h"
#include "hosts/web/cell_picture.h"
#include "platform/host.h"

namespace korvand::hosts {

class WebHost final : public platform::Host {
 public:
  explicit WebHost(bool mute) : mute_(mute) {}

  void Present(const platform::Screen& screen) override;
  void Wait(platform::Micros deadline) override;
  std::optional<platform::Key> TakeKey() override;
  platform::Micros Now() override;
  platform::Micros TimeOfDay() override;
  void SoundPlay(const platform::Tone& tone) override;
  void SoundStop() override;
  void ReportFatal(const char* report) override;

  // The program has ended: the page says so and offers another run, which
  // starts from a fresh title.
  void AwaitReplay();

 private:
  // Feeds the decoder every key event the page holds. Each event's bytes
  // are whole, so one that leaves the decoder unfinished was a lone Escape.
  void TakeInput();

  bool mute_;
  KeyDecoder decoder_;
  CellPicture picture_;
  std::string shown_name_;
  int cursor_row_ = 0, cursor_col_ = 0;
  bool cursor_visible_ = false;
};

}  // namespace korvand::hosts
