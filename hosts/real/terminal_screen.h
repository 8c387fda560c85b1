// The screen model on the real terminal. Curses sets the terminal up and
// finds its description; the renderer turns each model into the bytes that
// draw it, and they go out through an output that never blocks the
// program, each picture in one write where the terminal takes it so. The
// terminal is given back here, not by curses, in a limited time: a
// terminal that takes no output gets its modes back all the same.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/real/own_terminal_description.h"
#include "hosts/real/terminal_modes.h"
#include "hosts/real/terminal_output.h"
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

  // While a write waits for the terminal to take more, it also waits on
  // `wake_fd`; when that becomes readable, `on_wake()` is called. It may
  // throw (the program is ending): the rest of that picture is dropped and
  // the next picture is drawn in full. `on_blocked(true)` is called once
  // when a write starts to wait, `on_blocked(false)` when it goes on (or,
  // after a throw, as it ends). A picture asked for from `on_wake` follows
  // the one being written. A Leave there leaves only the modes, and the
  // write is dropped unless the terminal is taken again before it returns;
  // where the terminal is resized or taken again there, it is shown anew
  // once the write is done: the last picture in full, or the size request.
  void WatchWhileWriting(int wake_fd, std::function<void()> on_wake,
                         std::function<void(bool)> on_blocked);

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
  // For a suspend while the terminal takes no output: only the modes, by
  // tcsetattr, no bytes; and back.
  void LeaveModesOnly() noexcept;
  void ReenterModesOnly();
  // The terminal as the user had it, for good.
  void Close() noexcept;
  // For the last-resort exit: the terminal's attributes and modes back at
  // once, with nothing that can throw.
  void CloseInHaste() noexcept;

  // For a handler of a fatal signal: the modes noted when the terminal was
  // taken, set back at once, and one write that waits for nothing of the
  // bytes that reset the attributes, show the cursor and leave the second
  // screen. Async-signal-safe; nothing when no terminal is held.
  static void RestoreFromSignalHandler() noexcept;

 private:
  class Curses;
  enum class State { kHeld, kLeft, kModesLeft, kClosed };

  // The terminal in the program's modes again, its picture not known.
  void TakeAgain();
  // What the next picture needs before it: the second screen entered
  // again, the whole terminal for scrolling.
  void Prepare();
  void Draw(const platform::Screen& model);
  // Writes what is waiting; throws when the terminal will not take it.
  void Send();
  // After a write the terminal changed under: the last picture in full, or
  // the size request where the terminal is now too small.
  void ShowAnew();
  // After a write that did not end: the terminal's state is not known.
  void DropUnsent() noexcept;
  // The terminal's own attributes, the cursor at the start of its last row
  // and shown, the first screen back (cleared first where it has no
  // second screen and `blank`), then the modes.
  void GiveBack(bool blank) noexcept;
  // For good: standard output on the description it shared with the shell again.
  void ReleaseOutput() noexcept;

  TerminalModes modes_;  // noted before curses changes them
  std::unique_ptr<Curses> curses_;
  TerminalCodes codes_;
  ScreenRenderer renderer_;
  TerminalOutput output_;
  OwnTerminalDescription own_output_;  // taken once curses' opening is out
  std::string rescue_;           // attributes reset, cursor shown, first screen back: made at start
  std::string look_back_;        // the cursor shown, the first screen back
  platform::Screen last_model_;  // the last model shown, to draw again
  platform::ScreenMark last_seen_;  // the model as last_model_ follows it
  bool has_model_ = false;
  std::string out_;      // bytes waiting for the next write
  std::string sending_;  // the bytes of the write under way
  State state_ = State::kHeld;
  bool writing_ = false;                // a write is under way (it may be waiting for the terminal)
  bool reopen_ = false;                 // the second screen to be entered with the next picture
  bool region_due_ = true;              // the scroll region to be set with the next picture
  bool renewed_while_writing_ = false;  // resized or taken again during a write
};

}  // namespace korvand::hosts
