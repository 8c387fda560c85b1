// The screen model on the terminal. Curses sets the terminal up, finds its
// description and gives it back; the pictures are drawn here: only the
// cells that changed since the last picture, with the fewest moves and
// colour changes, each code as its Unicode glyph (or its ASCII stand-in
// outside a UTF-8 locale), the 40-column screen doubled, each picture in
// one write.
#pragma once

#include <memory>
#include <string>

#include "hosts/real/terminfo_codes.h"
#include "hosts/terminal/picture_encoder.h"
#include "hosts/terminal/terminal_codes.h"
#include "hosts/terminal/terminal_picture.h"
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

  // Sends what differs from the last picture, in one write. These three
  // throw ProgramEnd (status 1) when the terminal has gone.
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
  Position CursorPlace(const platform::Screen& model) const;
  // Writes what is waiting; `must` throws when the terminal has gone.
  void Send(bool must);
  // The terminal's own attributes, curses' cursor where it will look for
  // it, then curses' restore.
  void GiveBack();

  struct Curses;
  std::unique_ptr<Curses> curses_;
  bool away_ = false;  // left for a suspend, or closed
  bool closed_ = false;
  int rows_ = 0, columns_ = 0;  // the terminal's size as last looked up

  TerminalCodes codes_;
  GlyphBytes glyphs_;
  std::unique_ptr<PictureMaker> maker_;
  std::unique_ptr<PictureEncoder> encoder_;
  std::unique_ptr<ShownPicture> shown_, next_;
  std::string out_;  // bytes waiting for the next write

  bool have_model_ = false;     // model_ holds the last model shown
  bool in_sync_ = false;        // and the terminal shows it, so changes suffice
  bool request_shown_ = false;  // the size request shows, for the size as it is
  platform::Screen model_{};
};

}  // namespace korvand::hosts
