// The screen model on a curses terminal: only the cells that changed since
// the last picture are sent, each code as its Unicode glyph (or its ASCII
// stand-in outside a UTF-8 locale), the 40-column screen doubled.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/screen.h"

namespace korvand::hosts {

class TerminalScreen {
 public:
  // Takes the terminal over (its previous screen is kept aside where the
  // terminal can); nothing, with `error` set, when curses cannot run on it.
  static std::unique_ptr<TerminalScreen> Open(std::string& error);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  static constexpr int kNeededColumns = 80;
  static constexpr int kNeededRows = 24;
  bool LargeEnough() const;

  // Sends what differs from the last picture, then one refresh.
  void Show(const platform::Screen& model);
  // The last picture again, in full.
  void Redraw();
  // A short centred request for a larger terminal, in place of the picture.
  void ShowSizeRequest();

  // The terminal's size changed: take the new one; the next picture is full.
  void Resized();
  // The terminal as the user had it, for a suspend.
  void Leave();
  // Back after a suspend or a stop: program modes again, size looked up anew;
  // the next picture is full.
  void Reenter();
  // The terminal as the user had it, for good.
  void Close();

 private:
  TerminalScreen() = default;
  void Configure();
  void DrawCell(int row, int col, int width, platform::Cell cell);
  short PairFor(int foreground, int background);
  void PlaceCursor(const platform::Screen& model);

  struct Curses;
  std::unique_ptr<Curses> curses_;
  bool away_ = false;  // left for a suspend, or closed
  bool closed_ = false;
  bool colour_ = false;
  int colours_ = 8;
  std::array<wchar_t, 256> glyphs_{};
  std::array<short, 16 * 8> pairs_{};  // by background * 16 + foreground; 0 not yet made
  short next_pair_ = 1;
  int cursor_shown_ = -1;    // as last set with curs_set; -1 unknown
  bool have_model_ = false;  // shown_ holds the last model shown
  bool in_sync_ = false;     // and the terminal shows it, so changes suffice
  platform::Screen shown_{};
};

}  // namespace korvand::hosts
