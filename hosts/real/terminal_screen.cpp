#include "hosts/real/terminal_screen.h"

#include <langinfo.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <system_error>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "hosts/real/terminal_rescue.h"
#include "hosts/real/terminfo_codes.h"
#include "hosts/real/terminfo_refusal.h"
#include "hosts/real/terminfo_size.h"
#include "hosts/terminal/expand_capability.h"
#include "hosts/terminal/shown_picture.h"
#include "platform/program_end.h"

namespace korvand::hosts {

using platform::Screen;

namespace {

constexpr int kTerminalGone = 1;

// However the terminal behaves, giving it back takes no longer than this.
constexpr std::chrono::milliseconds kGiveBackTime{100};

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

struct Size {
  int rows = 0;
  int columns = 0;
};

// The terminal's own figure, never the environment's.
std::optional<Size> SizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return Size{size.ws_row, size.ws_col};
}

// No flow control: Ctrl-S must not freeze the picture.
void WithoutFlowControl(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0)
    return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(fd, TCSANOW, &modes);
}

}  // namespace

// Curses on the terminal, from newterm on. Curses' own restore is used
// only where taking the terminal over fails; once it is handed over, the
// screen gives the terminal back itself.
class TerminalScreen::Curses {
 public:
  Curses() {
    std::setlocale(LC_ALL, "");
    // The user's character set for the glyphs, but numbers keep their point:
    // the platform's number text is made with the C library.
    std::setlocale(LC_NUMERIC, "C");
    // Curses' size is never LINES and COLUMNS, which a shell may have left
    // from another size: it is the description's where it names one, so
    // curses' buffers stay small however large the terminal (curses draws
    // nothing; the renderer takes the terminal's own size), else the
    // terminal's.
    use_env(FALSE);
    // Refused before curses sends the terminal anything.
    if (const std::string refusal = TerminfoRefusal(STDOUT_FILENO); !refusal.empty())
      throw std::runtime_error(refusal);
    if (!TerminfoNamesASize(STDOUT_FILENO))
      use_tioctl(TRUE);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr)
      throw std::runtime_error("cannot drive a terminal of type '" + TerminalType() + "'");
    set_term(screen_);
  }
  ~Curses() {
    if (!handed_over_)
      endwin();
    delscreen(screen_);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;

  void HandOver() { handed_over_ = true; }

 private:
  SCREEN* screen_ = nullptr;
  bool handed_over_ = false;
};

TerminalScreen::TerminalScreen()
    : modes_(STDOUT_FILENO),
      curses_(std::make_unique<Curses>()),
      codes_(ReadTerminalCodes()),
      renderer_(codes_, LocaleIsUtf8() ? ShowsInOneColumn : ShowsNone,
                SizeOf(STDOUT_FILENO).value_or(Size{LINES, COLS}).rows,
                SizeOf(STDOUT_FILENO).value_or(Size{LINES, COLS}).columns),
      output_(STDOUT_FILENO),
      rescue_(ExpandCapability(codes_.exit_attribute_mode) + ExpandCapability(codes_.orig_pair) +
              ExpandCapability(codes_.cursor_normal) + ExpandCapability(codes_.exit_ca_mode)),
      look_back_(ExpandCapability(codes_.cursor_normal) + ExpandCapability(codes_.exit_ca_mode) +
                 "\r") {
  cbreak();  // keys at once; Ctrl-C, Ctrl-Z and Ctrl-\ still signal
  noecho();
  nonl();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // The host reads and decodes the keys itself.
  keypad(stdscr, FALSE);
  typeahead(-1);
  WithoutFlowControl(STDOUT_FILENO);
  modes_.KeepProgramModes();
  // A description may name a size larger than any picture.
  if (LINES > kPictureRows || COLS > kPictureColumns)
    resizeterm(std::min(LINES, kPictureRows), std::min(COLS, kPictureColumns));

  // Curses' opening (the second screen, its resets) goes out with the
  // cursor hidden, before any picture; curses draws nothing after it.
  if (curs_set(0) == ERR)
    wrefresh(stdscr);
  curses_->HandOver();
  // Curses draws nothing from here on: its three windows of the whole
  // terminal in wide cells shrink to one cell, and the heap they held goes
  // back to the system (about 150 kB of private memory).
  resizeterm(1, 1);
  malloc_trim(0);
  output_.SetOwnDescription(own_output_.Take(STDOUT_FILENO));
  TerminalRescue::Arm(STDOUT_FILENO, modes_.users(), rescue_);
}

TerminalScreen::~TerminalScreen() {
  Close();
}

void TerminalScreen::WatchWhileWriting(int wake_fd, std::function<void()> on_wake,
                                       std::function<void(bool)> on_blocked) {
  std::function<bool()> go_on;
  if (on_wake) {
    // A write goes on only while the terminal is still held.
    go_on = [this, on_wake = std::move(on_wake)] {
      on_wake();
      return state_ == State::kHeld;
    };
  }
  output_.Watch(wake_fd, std::move(go_on), std::move(on_blocked));
}

void TerminalScreen::Send() {
  // Bytes made while a write waits (from its watch) go out after it.
  if (writing_ || out_.empty())
    return;
  struct Writing {
    explicit Writing(TerminalScreen& s) : screen(s) { screen.writing_ = true; }
    ~Writing() {
      screen.writing_ = false;
      if (!done)
        screen.DropUnsent();
    }
    TerminalScreen& screen;
    bool done = false;
  } writing(*this);
  for (;;) {
    while (!out_.empty()) {
      sending_.swap(out_);
      out_.clear();
      const TerminalOutput::Outcome outcome = output_.Write(sending_);
      const int error = errno;
      sending_.clear();
      if (outcome == TerminalOutput::Outcome::kAbandoned)
        return;
      if (outcome == TerminalOutput::Outcome::kFailed) {
        // Nobody is left to read a reason.
        if (HungUp(STDOUT_FILENO))
          throw platform::ProgramEnd{kTerminalGone, ""};
        throw std::runtime_error("cannot write to the terminal (" +
                                 std::generic_category().message(error) + ")");
      }
    }
    if (!renewed_while_writing_)
      break;
    ShowAnew();
  }
  writing.done = true;
}

void TerminalScreen::ShowAnew() {
  renewed_while_writing_ = false;
  Prepare();
  if (!LargeEnough()) {
    renderer_.ShowSizeRequest(out_);
  } else if (has_model_) {
    renderer_.ForgetPicture();
    renderer_.Show(last_model_, out_);
  }
}

void TerminalScreen::DropUnsent() noexcept {
  out_.clear();
  sending_.clear();
  renderer_.ForgetAll();
  region_due_ = true;
  renewed_while_writing_ = false;
}

void TerminalScreen::Prepare() {
  if (reopen_) {
    out_ += ExpandCapability(codes_.enter_ca_mode);
    reopen_ = false;
  }
  if (region_due_) {
    // A region left smaller (by curses' opening for another size, or by a
    // program run while suspended) would scroll under a cursor move. Setting
    // it moves the cursor, which is then not known.
    renderer_.ForgetAll();
    if (!codes_.change_scroll_region.empty())
      out_ += ExpandCapability(codes_.change_scroll_region, {0, renderer_.rows() - 1});
    region_due_ = false;
  }
}

void TerminalScreen::Draw(const Screen& model) {
  Prepare();
  renderer_.Show(model, out_);
  renewed_while_writing_ = false;  // drawn anew already
  Send();
}

void TerminalScreen::Show(const Screen& model) {
  if (state_ != State::kHeld)
    return;
  // The copy to draw again takes only the rows that changed; the renderer
  // follows the model's own record.
  last_model_.Follow(model, last_seen_);
  has_model_ = true;
  Draw(model);
}

void TerminalScreen::Redraw() {
  if (state_ != State::kHeld || !has_model_)
    return;
  renderer_.ForgetPicture();
  Draw(last_model_);
}

void TerminalScreen::ShowSizeRequest() {
  if (state_ != State::kHeld)
    return;
  Prepare();
  renderer_.ShowSizeRequest(out_);
  renewed_while_writing_ = false;
  Send();
}

void TerminalScreen::Resized() {
  if (state_ != State::kHeld)
    return;
  if (const std::optional<Size> size = SizeOf(STDOUT_FILENO))
    renderer_.Resized(size->rows, size->columns);
  else
    renderer_.ForgetAll();
  region_due_ = true;
  renewed_while_writing_ = writing_;
}

void TerminalScreen::GiveBack(bool blank) noexcept {
  out_.clear();
  try {
    std::string bytes;
    // Where the terminal has no second screen to leave, it is left blank.
    if (blank && codes_.enter_ca_mode.empty())
      renderer_.ClearInOwnColours(bytes);
    renderer_.GiveBack(bytes);
    bytes += look_back_;
    output_.WriteInTime(bytes, kGiveBackTime);
  } catch (...) {
    output_.WriteInTime(rescue_, kGiveBackTime);  // no room for the cursor's move
  }
  modes_.GiveBack();
  TerminalRescue::Disarm();
}

void TerminalScreen::TakeAgain() {
  modes_.TakeAgain();
  TerminalRescue::Arm(STDOUT_FILENO, modes_.users(), rescue_);
  state_ = State::kHeld;
  renderer_.ForgetAll();
  Resized();  // the size may have changed meanwhile; the next picture is full
}

void TerminalScreen::Leave() {
  if (state_ != State::kHeld)
    return;
  // Bytes would have to wait behind those of the write under way.
  if (writing_) {
    LeaveModesOnly();
    return;
  }
  GiveBack(false);
  state_ = State::kLeft;
}

void TerminalScreen::Reenter() {
  if (state_ == State::kClosed)
    return;
  // What curses' opening did, where the second screen was left: it is
  // entered again with the next picture. After a stop by someone else, or
  // with only the modes left, the terminal still shows it.
  if (state_ == State::kLeft)
    reopen_ = true;
  TakeAgain();
}

void TerminalScreen::LeaveModesOnly() noexcept {
  if (state_ != State::kHeld)
    return;
  modes_.GiveBack();
  TerminalRescue::Disarm();
  state_ = State::kModesLeft;
}

void TerminalScreen::ReenterModesOnly() {
  Reenter();
}

void TerminalScreen::Close() noexcept {
  if (state_ == State::kClosed)
    return;
  if (state_ != State::kLeft)
    GiveBack(true);
  ReleaseOutput();
}

void TerminalScreen::CloseInHaste() noexcept {
  if (state_ == State::kClosed)
    return;
  if (state_ != State::kLeft)
    GiveBack(false);
  ReleaseOutput();
}

void TerminalScreen::ReleaseOutput() noexcept {
  own_output_.GiveBack();
  output_.SetOwnDescription(false);
  state_ = State::kClosed;
}

void TerminalScreen::RestoreFromSignalHandler() noexcept {
  TerminalRescue::Restore();
}

}  // namespace korvand::hosts
