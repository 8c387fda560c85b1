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
#include <string_view>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "hosts/real/terminal_output.h"
#include "platform/program_end.h"

namespace korvand::hosts {

using platform::Screen;

struct TerminalScreen::Curses {
  SCREEN* screen = nullptr;
};

namespace {

constexpr int kTerminalGone = 1;
constexpr bool kMust = true;

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool HasCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

// A glyph the locale shows in one column; the rest take ASCII stand-ins.
bool ShowsInOneColumn(char32_t glyph) {
  return wcwidth(static_cast<wchar_t>(glyph)) == 1;
}
bool ShowsNone(char32_t) {
  return false;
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

  codes_ = ReadTerminalCodes();
  glyphs_ = MakeGlyphBytes(LocaleIsUtf8() ? ShowsInOneColumn : ShowsNone);
  maker_ = std::make_unique<PictureMaker>(glyphs_, codes_.HasColours() ? codes_.colours : 8);
  encoder_ = std::make_unique<PictureEncoder>(codes_, glyphs_, maker_->Blank());
  shown_ = std::make_unique<ShownPicture>();
  next_ = std::make_unique<ShownPicture>();
  rows_ = LINES;
  columns_ = COLS;
  encoder_->SetSize(rows_, columns_);
}

bool TerminalScreen::LargeEnough() const {
  return columns_ >= kNeededColumns && rows_ >= kNeededRows;
}

Position TerminalScreen::CursorPlace(const Screen& model) const {
  const int row = std::clamp(model.cursor_row, 1, std::min(Screen::kRows, rows_));
  const int col = std::clamp(model.cursor_col, 1, model.width);
  return Position{row - 1, model.width == 40 ? 2 * (col - 1) : col - 1};
}

void TerminalScreen::Send(bool must) {
  if (out_.empty())
    return;
  const bool written = WriteAll(STDOUT_FILENO, out_);
  out_.clear();
  if (!written && must)
    throw platform::ProgramEnd{kTerminalGone, ""};
}

void TerminalScreen::Show(const Screen& model) {
  if (away_)
    return;
  if (in_sync_ && model.cursor_visible == model_.cursor_visible &&
      (!model.cursor_visible ||
       (model.cursor_row == model_.cursor_row && model.cursor_col == model_.cursor_col)) &&
      model.width == model_.width && model.cells == model_.cells)
    return;  // nothing to show: the picture of a wait like the last
  maker_->Make(model, *next_);
  if (!model.cursor_visible)
    encoder_->HideCursor(out_);
  if (in_sync_)
    encoder_->Change(*shown_, *next_, out_);
  else
    encoder_->Full(*next_, out_);
  if (model.cursor_visible)
    encoder_->ShowCursorAt(CursorPlace(model), out_);
  std::swap(shown_, next_);
  model_ = model;
  have_model_ = in_sync_ = true;
  request_shown_ = false;
  Send(kMust);
}

void TerminalScreen::Redraw() {
  if (away_ || !have_model_)
    return;
  in_sync_ = false;
  const Screen last = model_;
  Show(last);
}

void TerminalScreen::ShowSizeRequest() {
  if (away_ || request_shown_)
    return;
  in_sync_ = false;
  const std::string lines[] = {
      "Kor-Vand needs a terminal",
      "of at least 80 x 24",
      "(now " + std::to_string(columns_) + " x " + std::to_string(rows_) + ")",
  };
  encoder_->HideCursor(out_);
  encoder_->Blank(out_);
  const TerminalColour grey = maker_->Blank().colour;
  const int top = std::max(0, (rows_ - 3) / 2);
  for (int i = 0; i < 3 && top + i < rows_; ++i) {
    const int length = std::min(static_cast<int>(lines[i].size()), columns_);
    encoder_->Text(Position{top + i, std::max(0, (columns_ - length) / 2)},
                   std::string_view(lines[i]).substr(0, static_cast<std::size_t>(length)), grey,
                   out_);
  }
  request_shown_ = true;
  Send(kMust);
}

void TerminalScreen::Resized() {
  if (away_)
    return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  rows_ = LINES;
  columns_ = COLS;
  encoder_->SetSize(rows_, columns_);
  in_sync_ = false;
  request_shown_ = false;
}

void TerminalScreen::GiveBack() {
  encoder_->ResetAttributes(out_);
  // Curses' restore moves from where it last saw the cursor: it is put
  // there, and curses is told, so neither move goes astray.
  encoder_->MoveCursorTo(Position{rows_ - 1, 0}, out_);
  Send(!kMust);
  mvcur(-1, -1, rows_ - 1, 0);
  endwin();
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
  // Stopped without warning, the shell may have changed the modes.
  reset_prog_mode();
  away_ = false;
  encoder_->Forget();
  Resized();  // the size may have changed meanwhile; the next picture is full
  if (was_away) {
    // What curses' opening did: the second screen again, the whole screen
    // for scrolling. Sent with the next picture.
    out_ += Expand(codes_.enter_ca_mode);
    out_ += Expand(codes_.change_scroll_region, 0, rows_ - 1);
  }
}

void TerminalScreen::Close() {
  if (closed_)
    return;
  if (!away_) {
    // Where the terminal has no second screen to leave, leave it blank.
    if (codes_.enter_ca_mode.empty())
      encoder_->ClearInOwnColours(out_);
    GiveBack();
  }
  closed_ = away_ = true;
}

}  // namespace korvand::hosts
