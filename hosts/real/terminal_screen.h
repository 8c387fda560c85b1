// The screen model on the real terminal. Curses sets the terminal up,
// finds its description and gives it back; the renderer turns each model
// into the bytes that draw it, and they go out here, each picture in one
// write.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hosts/terminal/screen_renderer.h"
#include "hosts/terminal/terminal_codes.h"
#include "platform/screen.h"

namespace korvand::hosts {

class TerminalScreen {
 public:
  // Takes the terminal over (its previous screen is kept aside where the
  // terminal can), or throws std::runtime_error with one line on why it
  // cannot, having given back whatever it took.
  TerminalScreen();
  // Gives the terminal back, as Close.
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // At least 80 x 24.
  [[nodiscard]] bool LargeEnough() const { return renderer_.LargeEnough(); }

  // Sends what differs from the terminal's picture, in one write. These
  // three throw std::runtime_error when a write fails, and ProgramEnd
  // (status 1) when the terminal has hung up.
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
  // For the last-resort exit: the terminal's attributes and modes back at
  // once, with nothing that can throw.
  void CloseInHaste() noexcept;

 private:
  class Curses;

  void Draw(const platform::Screen& model);
  // Writes what is waiting; throws when the terminal will not take it.
  void Send();
  // Writes what is waiting, if the terminal takes it.
  void SendIfPossible() noexcept;
  // The terminal's own attributes, curses' cursor where it will look for
  // it, then curses' restore.
  void GiveBack();

  std::unique_ptr<Curses> curses_;
  TerminalCodes codes_;
  ScreenRenderer renderer_;
  std::string reset_attributes_;                // made at start, for the hasty exit
  std::optional<platform::Screen> last_model_;  // the last model shown, to draw again
  std::string out_;                             // bytes waiting for the next write
  bool away_ = false;                           // left for a suspend, or closed
  bool closed_ = false;
};

}  // namespace korvand::hosts
