#include "hosts/real/terminal_screen.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <system_error>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "hosts/real/terminal_output.h"
#include "hosts/real/terminfo_codes.h"
#include "hosts/real/terminfo_refusal.h"
#include "hosts/terminal/expand_capability.h"
#include "platform/program_end.h"

namespace korvand::hosts {

using platform::Screen;

namespace {

constexpr int kTerminalGone = 1;

std::string TerminalType() {
  const char* type = std::getenv("TERM");
  return type != nullptr ? type : "";
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// A glyph the locale shows in one column; the rest take ASCII stand-ins.
bool ShowsInOneColumn(char32_t glyph) {
  return wcwidth(static_cast<wchar_t>(glyph)) == 1;
}
bool ShowsNone(char32_t) {
  return false;
}

bool HungUp(int fd) {
  pollfd state{fd, 0, 0};
  return poll(&state, 1, 0) == 1 && (state.revents & POLLHUP) != 0;
}

}  // namespace

// Curses on the terminal, from newterm on: until it is ended, the terminal
// is in the program's modes; the screen is deleted at the end.
class TerminalScreen::Curses {
 public:
  Curses() {
    std::setlocale(LC_ALL, "");
    // The user's character set for the glyphs, but numbers keep their point:
    // the platform's number text is made with the C library.
    std::setlocale(LC_NUMERIC, "C");
    // Refused before curses sends the terminal anything.
    if (const std::string refusal = TerminfoRefusal(STDOUT_FILENO); !refusal.empty())
      throw std::runtime_error(refusal);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr)
      throw std::runtime_error("cannot drive a terminal of type '" + TerminalType() + "'");
    set_term(screen_);
  }
  ~Curses() {
    if (in_program_modes_)
      endwin();
    delscreen(screen_);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;

  // Curses' restore moves from where it last saw the cursor: it is told that
  // the cursor stands at the start of `last_row`, where it was put.
  void End(int last_row) noexcept {
    mvcur(-1, -1, last_row, 0);
    endwin();
    in_program_modes_ = false;
  }
  // Stopped without warning, the shell may have changed the modes.
  void Resume() {
    reset_prog_mode();
    in_program_modes_ = true;
  }

 private:
  SCREEN* screen_ = nullptr;
  bool in_program_modes_ = true;
};

TerminalScreen::TerminalScreen()
    : curses_(std::make_unique<Curses>()),
      codes_(ReadTerminalCodes()),
      renderer_(codes_, LocaleIsUtf8() ? ShowsInOneColumn : ShowsNone, LINES, COLS),
      reset_attributes_(ExpandCapability(codes_.exit_attribute_mode) +
                        ExpandCapability(codes_.orig_pair)) {
  cbreak();  // keys at once; Ctrl-C, Ctrl-Z and Ctrl-\ still signal
  noecho();
  nonl();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // The host reads and decodes the keys itself.
  keypad(stdscr, FALSE);
  typeahead(-1);

  // No flow control: Ctrl-S must not freeze the picture.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }

  // Curses' opening (the second screen, the scroll region, its resets)
  // goes out with the cursor hidden, before any picture; curses draws
  // nothing after it, and knows to show the cursor again when it restores.
  if (curs_set(0) == ERR)
    wrefresh(stdscr);
}

TerminalScreen::~TerminalScreen() {
  Close();
}

void TerminalScreen::Send() {
  if (out_.empty())
    return;
  const bool written = WriteAll(STDOUT_FILENO, out_);
  const int error = errno;
  out_.clear();
  if (written)
    return;
  // Nobody is left to read a reason.
  if (HungUp(STDOUT_FILENO))
    throw platform::ProgramEnd{kTerminalGone, ""};
  throw std::runtime_error("cannot write to the terminal (" +
                           std::generic_category().message(error) + ")");
}

void TerminalScreen::SendIfPossible() noexcept {
  // A terminal that takes nothing more is given back all the same.
  static_cast<void>(WriteAll(STDOUT_FILENO, out_));
  out_.clear();
}

void TerminalScreen::Draw(const Screen& model) {
  renderer_.Show(model, out_);
  Send();
}

void TerminalScreen::Show(const Screen& model) {
  if (away_)
    return;
  last_model_ = model;
  Draw(*last_model_);
}

void TerminalScreen::Redraw() {
  if (away_ || !last_model_)
    return;
  renderer_.ForgetPicture();
  Draw(*last_model_);
}

void TerminalScreen::ShowSizeRequest() {
  if (away_)
    return;
  renderer_.ShowSizeRequest(out_);
  Send();
}

void TerminalScreen::Resized() {
  if (away_)
    return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  renderer_.Resized(LINES, COLS);
}

void TerminalScreen::GiveBack() {
  renderer_.GiveBack(out_);
  SendIfPossible();
  curses_->End(renderer_.rows() - 1);
}

void TerminalScreen::Leave() {
  if (away_)
    return;
  GiveBack();
  away_ = true;
}

void TerminalScreen::Reenter() {
  if (closed_)
    return;
  const bool was_away = away_;
  curses_->Resume();
  away_ = false;
  renderer_.ForgetAll();
  Resized();  // the size may have changed meanwhile; the next picture is full
  if (was_away) {
    // What curses' opening did: the second screen again, the whole screen
    // for scrolling. Sent with the next picture.
    out_ += ExpandCapability(codes_.enter_ca_mode);
    out_ += ExpandCapability(codes_.change_scroll_region, {0, renderer_.rows() - 1});
  }
}

void TerminalScreen::Close() {
  if (closed_)
    return;
  if (!away_) {
    // Where the terminal has no second screen to leave, leave it blank.
    if (codes_.enter_ca_mode.empty())
      renderer_.ClearInOwnColours(out_);
    GiveBack();
  }
  closed_ = away_ = true;
}

void TerminalScreen::CloseInHaste() noexcept {
  if (closed_)
    return;
  const bool was_away = away_;
  closed_ = away_ = true;
  if (was_away)
    return;
  static_cast<void>(WriteAll(STDOUT_FILENO, reset_attributes_));
  curses_->End(renderer_.rows() - 1);
}

}  // namespace korvand::hosts
