#include "hosts/real/terminal_screen.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "hosts/real/cell_doubling.h"
#include "hosts/real/colours.h"
#include "hosts/real/glyphs.h"

namespace korvand::hosts {

using platform::Cell;
using platform::Screen;

struct TerminalScreen::Curses {
  SCREEN* screen = nullptr;
};

namespace {

constexpr int kGrey = 7;
constexpr int kBlack = 0;

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool HasCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

bool HasAlternateScreen() {
  return HasCapability("smcup");
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string& error) {
  std::setlocale(LC_ALL, "");
  // The user's character set for the glyphs, but numbers keep their point:
  // the platform's number text is made with the C library.
  std::setlocale(LC_NUMERIC, "C");
  std::unique_ptr<TerminalScreen> terminal(new TerminalScreen);
  terminal->curses_ = std::make_unique<Curses>();
  terminal->curses_->screen = newterm(nullptr, stdout, stdin);
  if (terminal->curses_->screen == nullptr) {
    const char* type = std::getenv("TERM");
    error = std::string("cannot drive a terminal of type '") + (type ? type : "") + "'";
    terminal->closed_ = terminal->away_ = true;
    return nullptr;
  }
  set_term(terminal->curses_->screen);
  if (!HasCapability("cup")) {
    endwin();
    const char* type = std::getenv("TERM");
    error = std::string("a terminal of type '") + (type ? type : "") + "' cannot place the cursor";
    terminal->closed_ = terminal->away_ = true;
    return nullptr;
  }
  terminal->Configure();
  return terminal;
}

TerminalScreen::~TerminalScreen() {
  Close();
  if (curses_ && curses_->screen != nullptr)
    delscreen(curses_->screen);
}

void TerminalScreen::Configure() {
  cbreak();  // keys at once; Ctrl-C, Ctrl-Z and Ctrl-\ still signal
  noecho();
  nonl();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // The host reads and decodes the keys itself; curses only draws.
  keypad(stdscr, FALSE);
  typeahead(-1);
  // A climbing torpedo makes one row's new content equal another row's old
  // one: no scrolling tricks, each changed cell is written where it stands.
  idlok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  // No flow control: Ctrl-S must not freeze the picture.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }

  colour_ = has_colors();
  if (colour_) {
    start_color();  // and no use_default_colors: the background is real black
    colours_ = COLORS;
  }

  const bool utf8 = LocaleIsUtf8();
  for (int code = 0; code < 256; ++code) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    const bool shows = utf8 && wcwidth(glyph) == 1;
    glyphs_[code] =
        shows ? glyph : static_cast<wchar_t>(Cp437ToAscii(static_cast<std::uint8_t>(code)));
  }

  cchar_t blank{};
  const wchar_t space[] = {L' ', L'\0'};
  setcchar(&blank, space, A_NORMAL, PairFor(kGrey, kBlack), nullptr);
  wbkgrndset(stdscr, &blank);
  werase(stdscr);
  curs_set(0);
  cursor_shown_ = 0;
  wrefresh(stdscr);
}

bool TerminalScreen::LargeEnough() const {
  return COLS >= kNeededColumns && LINES >= kNeededRows;
}

short TerminalScreen::PairFor(int foreground, int background) {
  if (!colour_)
    return 0;
  short& pair = pairs_[background * 16 + foreground];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    init_pair(next_pair_, static_cast<short>(foreground), static_cast<short>(background));
    pair = next_pair_++;
  }
  return pair;
}

void TerminalScreen::DrawCell(int row, int col, int width, Cell cell) {
  const TerminalColour colour = MapColour(cell.fg, cell.bg, colours_);
  attr_t attributes = A_NORMAL;
  if (colour.bold)
    attributes |= A_BOLD;
  if (colour.blink)
    attributes |= A_BLINK;
  const short pair = PairFor(colour.foreground, colour.background);

  const auto put = [&](int x, std::uint8_t code) {
    cchar_t shown{};
    const wchar_t text[] = {glyphs_[code], L'\0'};
    setcchar(&shown, text, attributes, pair, nullptr);
    // Written in place, never as a control: the cursor does not move, and
    // the bottom right corner is written like any other cell.
    mvwadd_wchnstr(stdscr, row - 1, x, &shown, 1);
  };
  if (width == 40) {
    put(2 * (col - 1), cell.ch);
    put(2 * (col - 1) + 1, RightHalfOf(cell.ch));
  } else {
    put(col - 1, cell.ch);
  }
}

void TerminalScreen::PlaceCursor(const Screen& model) {
  const int visible = model.cursor_visible ? 1 : 0;
  if (visible != cursor_shown_) {
    curs_set(visible);
    cursor_shown_ = visible;
  }
  if (!visible)
    return;
  const int row = std::clamp(model.cursor_row, 1, std::min(Screen::kRows, LINES));
  const int col = std::clamp(model.cursor_col, 1, model.width);
  wmove(stdscr, row - 1, model.width == 40 ? 2 * (col - 1) : col - 1);
}

void TerminalScreen::Show(const Screen& model) {
  if (away_)
    return;
  const bool full = !in_sync_ || model.width != shown_.width;
  bool changed = full || model.cursor_visible != shown_.cursor_visible ||
                 (model.cursor_visible &&
                  (model.cursor_row != shown_.cursor_row || model.cursor_col != shown_.cursor_col));
  if (full)
    werase(stdscr);
  // Row 25 only where the terminal has it.
  const int rows = std::min(Screen::kRows, LINES);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= model.width; ++col) {
      const Cell cell = model.at(row, col);
      if (full || cell != shown_.at(row, col)) {
        DrawCell(row, col, model.width, cell);
        changed = true;
      }
    }
  }
  shown_ = model;
  have_model_ = in_sync_ = true;
  if (!changed)
    return;
  PlaceCursor(model);
  wrefresh(stdscr);
}

void TerminalScreen::Redraw() {
  if (away_ || !have_model_)
    return;
  const Screen last = shown_;
  in_sync_ = false;
  clearok(curscr, TRUE);
  Show(last);
}

void TerminalScreen::ShowSizeRequest() {
  if (away_)
    return;
  in_sync_ = false;
  werase(stdscr);
  const std::string lines[] = {
      "Kor-Vand needs a terminal",
      "of at least 80 x 24",
      "(now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ")",
  };
  const int top = std::max(0, (LINES - 3) / 2);
  for (int i = 0; i < 3 && top + i < LINES; ++i) {
    const int length = std::min(static_cast<int>(lines[i].size()), COLS);
    mvwaddnstr(stdscr, top + i, std::max(0, (COLS - length) / 2), lines[i].c_str(), length);
  }
  curs_set(0);
  cursor_shown_ = 0;
  wrefresh(stdscr);
}

void TerminalScreen::Resized() {
  if (away_)
    return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  in_sync_ = false;
}

void TerminalScreen::Leave() {
  if (away_)
    return;
  endwin();
  away_ = true;
}

void TerminalScreen::Reenter() {
  if (closed_)
    return;
  if (!away_) {
    reset_prog_mode();  // stopped without warning: the shell may have changed the modes
  }
  away_ = false;
  cursor_shown_ = -1;
  Resized();  // the size may have changed meanwhile; the next refresh redraws all
}

void TerminalScreen::Close() {
  if (closed_)
    return;
  if (!away_) {
    // Where the terminal has no second screen to leave, leave it blank.
    if (!HasAlternateScreen()) {
      werase(stdscr);
      wrefresh(stdscr);
    }
    endwin();
  }
  closed_ = away_ = true;
}

}  // namespace korvand::hosts
