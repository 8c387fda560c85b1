/*
 * Runs the game against a browser page: Present sends a picture only when something differs, and
 * Wait lets the browser run, gathers key events into the decoder and notices a replay file. Such a
 * file ends the run by an exception, after which the caller fetches it with TakeReplay, or turns
 * to AwaitChoice when there is none. The screen notices only set a name, which goes out with the
 * next Present.
 */
#include "hosts/web/web_host.h"

#include <array>
#include <cmath>

#include "hosts/terminal/picture_maker.h"
#include "hosts/web/page_bridge.h"
#include "platform/program_end.h"

namespace korvand::hosts {

namespace {
constexpr int kLongestKeyEvent = 16;  // bytes: an escape sequence or one UTF-8 character
constexpr double kWaitForKeyAlone = -1;
constexpr int kLongestFileName = 256;  // bytes, with the NUL
}  // namespace

void WebHost::Present(const platform::Screen& screen) {
  const bool cells_changed = picture_.Update(screen);
  const char* name = screen_name_.Now();
  // The names are compared as text, and shown_name_ starts empty, so the first picture is sent
  // whatever else matches.
  if (!cells_changed && name == shown_name_ && screen.cursor_row == cursor_row_ &&
      screen.cursor_col == cursor_col_ && screen.cursor_visible == cursor_visible_)
    return;
  // The name crosses to the page only when it changes.
  const char* new_name = name == shown_name_ ? nullptr : name;
  shown_name_ = name;
  cursor_row_ = screen.cursor_row;
  cursor_col_ = screen.cursor_col;
  const Position place = CursorPlaceIn(screen);
  cursor_visible_ = screen.cursor_visible;
  page::Show(picture_.cells(), picture_.changed(), picture_.changed_count(), place.row + 1,
             place.col + 1, cursor_visible_, new_name);
}

void WebHost::Wait(platform::Micros deadline) {
  // The page wakes the module early for a key and when the tab is shown
  // again, so the time left is weighed anew after each yield.
  for (;;) {
    // A replay handed over ends the run, which gives way to its show.
    if (ReadOfferedReplay())
      throw platform::ProgramEnd{0, ""};
    // Taking the page's events first lets a key that ended the last yield end this wait too; it
    // stays in the decoder for TakeKey.
    TakeInput();
    if (decoder_.HasKey())
      return;
    if (deadline == platform::kForever) {
      page::Wait(kWaitForKeyAlone);
      continue;
    }
    // With a deadline of 50000, a wake at 42000 leaves 8000 still to wait.
    const platform::Micros left = deadline - Now();
    if (left <= 0)
      return;
    page::Wait(static_cast<double>(left));
  }
}

std::optional<platform::Key> WebHost::TakeKey() {
  TakeInput();
  return decoder_.Take();
}

// Rounding down keeps Wait from ending early: 999.7 becomes 999, so a deadline of 1000 still has 1
// left.
platform::Micros WebHost::Now() {
  return static_cast<platform::Micros>(std::floor(page::Now()));
}

platform::Micros WebHost::TimeOfDay() {
  return static_cast<platform::Micros>(std::floor(page::TimeOfDay()));
}

void WebHost::SoundPlay(const platform::Tone& tone) {
  if (!mute_)
    page::Tone(static_cast<double>(tone.start), static_cast<double>(tone.length), tone.frequency);
}

void WebHost::SoundStop() {
  if (!mute_)
    page::SoundStop(static_cast<double>(Now()));
}

void WebHost::ReportFatal(const char* report) {
  page::ReportFatal(report);
}

void WebHost::FrameBegins(long) {
  screen_name_.FrameBegins();
}

void WebHost::GameBegins() {
  screen_name_.GameBegins();
}

void WebHost::GameOverShown(float) {
  screen_name_.GameOverShown();
}

std::optional<platform::Replay> WebHost::AwaitChoice() {
  for (;;) {
    if (ReadOfferedReplay())
      break;
    // False means a file was handed over, so the loop goes back to read it; after one that is no
    // replay the page is asked again.
    if (page::AwaitNextRun())
      break;
  }
  // With the name forgotten, the next Present sends it even if the last run also ended on the
  // title.
  shown_name_.clear();
  screen_name_.RunBegins();
  return TakeReplay();
}

std::optional<platform::Replay> WebHost::TakeReplay() {
  std::optional<platform::Replay> replay = std::move(offered_);
  // A moved-from optional still counts as holding a value, so without the reset a later call would
  // return a hollow replay.
  offered_.reset();
  return replay;
}

void WebHost::Tell(const std::string& text) {
  page::Tell(text.c_str());
}

bool WebHost::ReadOfferedReplay() {
  const int size = page::OfferedReplaySize();
  // A size of 0 is an empty file and still goes to the reader; only a negative one means that none
  // is waiting.
  if (size < 0)
    return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  std::array<char, kLongestFileName> name{};
  page::TakeOfferedReplay(text.data(), size, name.data(), static_cast<int>(name.size()));
  std::string problem;
  offered_ = read_replay_(text, name.data(), problem);
  if (!offered_)
    Tell(problem);
  return offered_.has_value();
}

void WebHost::TakeInput() {
  std::array<unsigned char, kLongestKeyEvent> bytes{};
  for (;;) {
    const int count = page::TakeInput(bytes.data(), static_cast<int>(bytes.size()));
    if (count <= 0)
      return;
    decoder_.Feed(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<std::size_t>(count)));
    // Settled before the next event is fed, so that event's bytes are not taken for the rest of
    // this one.
    if (decoder_.Incomplete())
      decoder_.Expire();
  }
}

}  // namespace korvand::hosts
