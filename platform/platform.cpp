/*
 * Carries out a game's console, key, sound, clock and random-number calls on one shared State,
 * with a Host as the outside world. Keys come from the host or a feed and end in the keyboard's
 * traps or buffer, or go straight to a line input; trap handlers run only from EventCheck. The
 * journal files each host key under the step count and a take point, and a feed is asked by the
 * same position, so both depend on when the count moves. PlatformRun turns a thrown ProgramEnd
 * into the exit status.
 */
#include "platform/platform.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/failure.h"
#include "platform/frame_pacer.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
#include "platform/music_string.h"
#include "platform/random.h"
#include "platform/sound_queue.h"
#include "platform/time_of_day.h"

namespace korvand::platform {

namespace {
constexpr int kStartingWidth = 80;
constexpr int kTicksToUnits = 22;  // clock ticks of 1/18.2 s in sound units of 1/400 s
}  // namespace

struct Platform::State {
  State(Host& h, PlatformOptions o)
      : host(h), keyboard(o.alt_keys), sound(h), pacer(o.frames_per_second) {}

  // The next key: the feed's, or the host's, told to the journal.
  std::optional<Key> TakeKey(KeySite site) {
    // A feed's key returns before the journal is reached, so KeyTaken is not called while a feed
    // is set.
    if (feed != nullptr) {
      return feed->Take({step, site});
    }
    const auto key = host.TakeKey();
    if (key && journal != nullptr) {
      journal->KeyTaken({step, site}, *key);
    }
    return key;
  }

  // Every key there is: trapped ones remembered, the rest buffered.
  void DrainKeys(KeySite site) {
    // The keyboard drops an ordinary key when its buffer is full, but the journal has been told of
    // it by then; a replay takes the same key and drops it at the same place.
    while (const auto key = TakeKey(site)) {
      keyboard.Accept(*key);
    }
  }

  // Waits until `deadline` on the host's clock; keys that come meanwhile
  // are taken, but no handler runs. A feed gives this step's keys after the
  // wait: nothing reads them before it ends.
  void WaitUntil(Micros deadline) {
    while (host.Now() < deadline) {
      host.Present(console.screen());
      host.Wait(deadline);
      // The host's wait ends as soon as a key is available, so the keys must be taken here, or the
      // next wait would return at once.
      if (feed == nullptr) {
        DrainKeys(KeySite::kWait);
      }
    }
    if (feed != nullptr) {
      DrainKeys(KeySite::kWait);
    }
  }

  // The next ordinary key for the line input: the buffer first, then the
  // host's keys one at a time, so that a long typed line loses nothing.
  Key NextLineKey() {
    for (;;) {
      if (const auto key = keyboard.NextBuffered()) {
        return *key;
      }
      // A trapped key is only remembered and the search goes on; its handler has to wait for
      // EventCheck. The first ordinary key is returned without passing through the buffer, and
      // later ones stay with the host until the next call.
      while (const auto key = TakeKey(KeySite::kWait)) {
        if (!keyboard.TakeTrapped(*key)) {
          return *key;
        }
      }
      // A recorded line has all its keys at this step's wait, so once they are used up no waiting
      // can bring another.
      if (feed != nullptr) {
        throw FeedRanDry{};
      }
      host.Present(console.screen());
      host.Wait(kForever);
    }
  }

  // `start` is the present time for a late or unpaced frame, but the deadline for one that was
  // waited for, so a slow wake does not stretch the pace. At 50 frames per second, a frame due at
  // 120000 that wakes at 120300 still begins at 120000, and the next is due at 140000.
  void BeginFrame(Micros start) {
    pacer.BeginAt(start);
    ++frames_begun;
    host.FrameBegins(frames_begun);
    if (journal != nullptr) {
      journal->FrameBegins(console.screen());
    }
    DrainKeys(KeySite::kFrame);
  }

  // The frame wait with a feed: it ends early exactly where the record has
  // keys for it, whatever the clock says; otherwise at the frame's time.
  bool AwaitFedFrame() {
    if (feed->Has({step, KeySite::kWait})) {
      DrainKeys(KeySite::kWait);
      return false;
    }
    const Micros now = host.Now();
    if (!pacer.paced() || pacer.DueAt(now)) {
      BeginFrame(now);
      return true;
    }
    const Micros deadline = pacer.NextDeadline();
    while (host.Now() < deadline) {
      host.Present(console.screen());
      host.Wait(deadline);
    }
    BeginFrame(deadline);
    return true;
  }

  // The host's keys of a frame wait: in the wait when they end it, in the
  // frame when it began all the same.
  void ReportWaitKeys(KeySite site) {
    if (journal != nullptr) {
      for (const Key key : wait_keys) {
        journal->KeyTaken({step, site}, key);
      }
    }
    // Cleared even without a journal: a key left here would end the next frame wait early and be
    // reported again.
    wait_keys.clear();
  }

  // The keyboard gets each key at once, but the journal must wait, because the take point is known
  // only when the wait has ended.
  void TakeWaitKeys() {
    while (const auto key = host.TakeKey()) {
      keyboard.Accept(*key);
      wait_keys.push_back(*key);
    }
  }

  void QueueSound(int frequency, long units) {
    const auto tone = sound.Sound(frequency, units);
    if (tone && journal != nullptr) {
      journal->ToneQueued(step, *tone);
    }
  }

  int CheckedRow(float row, FailingOperation operation) {
    return CheckedInteger(row, 1, Screen::kRows, operation);
  }
  // The limit follows the current width: column 41 passes at width 80 and fails at width 40. The
  // resting place one past the last column cannot be asked for.
  int CheckedCol(float col, FailingOperation operation) {
    return CheckedInteger(col, 1, console.screen().width, operation);
  }

  Host& host;
  Console console;
  Keyboard keyboard;
  SoundQueue sound;
  MusicState music;
  RandomGenerator random;
  FramePacer pacer;
  // Counts over the whole life of the platform; GameBegins resets `step` but not this.
  long frames_begun = 0;
  // Neither the journal nor the feed is owned. Null means none, and a set one must stay alive
  // until it is replaced or cleared.
  KeyJournal* journal = nullptr;
  KeyFeed* feed = nullptr;
  long step = 0;               // step boundaries since the game began
  std::vector<Key> wait_keys;  // taken in a frame wait, until it is known how it ended
};

Platform::Platform(Host& host, PlatformOptions options)
    : state_(std::make_unique<State>(host, options)) {}

Platform::~Platform() = default;

// Console.

void Platform::ConsoleClear() {
  state_->console.Clear();
}

void Platform::ConsoleSetMode(float mode) {
  // Only the colour text mode exists, and the program is always in it.
  CheckedInteger(mode, 0, 0, FailingOperation::kConsoleSetMode);
}

void Platform::ConsoleSetWidth(float width) {
  const int w = CheckedInteger(width, 40, 80, FailingOperation::kConsoleSetWidth);
  // The range check lets 41 to 79 through, so a width of 60 is refused here, as the same
  // operation.
  if (w != 40 && w != 80) {
    FailIllegalFunctionCall(FailingOperation::kConsoleSetWidth);
  }
  state_->console.SetWidth(w);
}

void Platform::ConsoleSetColor(float foreground, float background) {
  const int fg = CheckedInteger(foreground, 0, 31, FailingOperation::kConsoleSetColor);
  const int bg = CheckedInteger(background, 0, 255, FailingOperation::kConsoleSetColor);
  state_->console.SetColor(fg, bg);
}

void Platform::ConsoleLocate(float row, float col) {
  const int r = state_->CheckedRow(row, FailingOperation::kConsoleLocate);
  const int c = state_->CheckedCol(col, FailingOperation::kConsoleLocate);
  state_->console.Locate(r, c);
}

void Platform::ConsoleLocate(float row, float col, float cursor) {
  const int r = state_->CheckedRow(row, FailingOperation::kConsoleLocate);
  const int c = state_->CheckedCol(col, FailingOperation::kConsoleLocate);
  // All three values are checked before the cursor moves, so a refused one leaves both its place
  // and its visibility as they were.
  const int shown = CheckedInteger(cursor, 0, 1, FailingOperation::kConsoleLocate);
  state_->console.Locate(r, c);
  state_->console.screen().cursor_visible = shown == 1;
}

void Platform::ConsolePrint(std::string_view text, LineEnd line_end) {
  state_->console.Print(text);
  if (line_end == LineEnd::kYes) {
    state_->console.LineEnd();
  }
}

void Platform::ConsolePrintNumber(float number) {
  ConsolePrint(NumberText(number) + " ", LineEnd::kYes);
}

float Platform::ConsoleCharAt(float row, float col) {
  const int r = state_->CheckedRow(row, FailingOperation::kConsoleCharAt);
  const int c = state_->CheckedCol(col, FailingOperation::kConsoleCharAt);
  return static_cast<float>(std::as_const(state_->console).screen().at(r, c).ch);
}

std::string Platform::ConsoleReadLine() {
  State& s = *state_;
  Screen& screen = s.console.screen();
  screen.cursor_visible = true;
  for (;;) {
    ConsolePrint("? ", LineEnd::kNo);
    const std::string line = EditLine(s.console, [&s] { return s.NextLineKey(); });
    LineItem item = ParseLineItem(line);
    // An answer such as "10,5" holds more than one item, so the whole line is refused and asked
    // for again; the cursor stays visible through the retries.
    if (!item.more) {
      screen.cursor_visible = false;
      return std::move(item.text);
    }
    ConsolePrint("Redo from start", LineEnd::kYes);
  }
}

// Keyboard and key traps.

std::string Platform::KeyPoll() {
  // Draining first lets a key that has just arrived be returned by this same call. A press taken
  // by a trap gives no text, so the result can be empty although a key was pressed.
  state_->DrainKeys(KeySite::kBoundary);
  const auto key = state_->keyboard.NextBuffered();
  return key ? key->Text() : std::string();
}

void Platform::KeyAwait() {
  State& s = *state_;
  s.DrainKeys(KeySite::kBoundary);
  if (s.keyboard.HasBuffered() || s.keyboard.HasDue()) {
    return;
  }
  if (s.feed != nullptr) {
    throw FeedRanDry{};
  }
  s.host.Present(s.console.screen());
  // Waits at most once. A press remembered for a trap that is not on ends the wait with nothing
  // buffered or due, so a caller must look again rather than count on a key.
  s.host.Wait(kForever);
  s.DrainKeys(KeySite::kWait);
}

void Platform::KeyTrapBind(float key, TrapHandler handler) {
  const int trap = CheckedInteger(key, 1, Keyboard::kTraps, FailingOperation::kKeyTrapBind);
  state_->keyboard.Bind(trap, std::move(handler));
}

void Platform::KeyTrapEnable(float key) {
  const int trap = CheckedInteger(key, 1, Keyboard::kTraps, FailingOperation::kKeyTrapEnable);
  state_->keyboard.Enable(trap);
}

void Platform::EventCheck() {
  State& s = *state_;
  // Counted before any key is taken, so the keys of this boundary belong to the new step: the
  // first check after GameBegins files them under step 1.
  ++s.step;
  s.host.StepBoundary();
  s.DrainKeys(KeySite::kBoundary);
  // At most one handler runs per check; further remembered presses wait for later checks.
  if (s.keyboard.HasDue()) {
    s.keyboard.RunOldestDue();
  }
}

// Sound.

void Platform::MusicPlay(std::string_view music) {
  State& s = *state_;
  // The whole string is parsed before the loop starts, so a bad command fails before any of its
  // notes is queued.
  for (const MusicNote& note : ParseMusic(music, s.music)) {
    s.QueueSound(note.frequency, note.sound_units);
    s.sound.Silence(note.silence_units);
  }
  // Read after parsing, so a mode command inside this string already decides whether the call
  // waits for its notes.
  if (s.music.foreground) {
    s.WaitUntil(s.sound.End());
  }
}

void Platform::ToneSound(float frequency, float duration) {
  State& s = *state_;
  const int f = CheckedInteger(frequency, 37, 32767, FailingOperation::kToneSound);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(duration >= 0.0f && duration <= 65535.0f)) {
    FailIllegalFunctionCall(FailingOperation::kToneSound);
  }
  if (duration == 0.0f) {
    s.sound.Stop();
    if (s.journal != nullptr) {
      s.journal->SoundStopped(s.step);
    }
    return;
  }
  // In foreground mode a tone waits for the sound before it, not for its own end, whereas
  // MusicPlay waits after queueing.
  if (s.music.foreground) {
    s.WaitUntil(s.sound.End());
  }
  // A duration of 9.1 ticks gives 200.2, rounded to 200 units, which is half a second.
  const auto units =
      static_cast<long>(std::nearbyint(static_cast<double>(duration) * kTicksToUnits));
  s.QueueSound(f, units);
}

// Clock and random numbers.

std::string Platform::ClockTimeString() {
  State& s = *state_;
  // Unlike keys, the time of day reaches the journal even when a feed supplies it.
  const Micros time_of_day = s.feed != nullptr ? s.feed->TimeOfDay() : s.host.TimeOfDay();
  if (s.journal != nullptr) {
    s.journal->TimeOfDayRead(time_of_day);
  }
  return TimeOfDayText(time_of_day);
}

// True means a frame began, false that a key ended the wait first. After false the pacer is
// untouched, so another call waits out the rest of the same period.
bool Platform::ClockAwaitFrame() {
  State& s = *state_;
  s.host.Present(s.console.screen());
  if (s.feed != nullptr) {
    return s.AwaitFedFrame();
  }
  const Micros now = s.host.Now();
  if (!s.pacer.paced() || s.pacer.DueAt(now)) {
    s.BeginFrame(now);
    return true;
  }
  const Micros deadline = s.pacer.NextDeadline();
  s.host.Wait(deadline);
  s.TakeWaitKeys();
  // A wake with no key is no key's doing: the wait goes on, so that how
  // often a wait wakes never shows in the game's steps.
  while (s.wait_keys.empty() && s.host.Now() < deadline) {
    s.host.Present(s.console.screen());
    s.host.Wait(deadline);
    s.TakeWaitKeys();
  }
  // The clock decides, not the presence of keys. If a key and the deadline have both come, the
  // frame begins and the key is filed under kFrame; filed under kWait, it would make a replay
  // return false here.
  if (s.host.Now() < deadline) {
    s.ReportWaitKeys(KeySite::kWait);
    return false;
  }
  s.ReportWaitKeys(KeySite::kFrame);
  s.BeginFrame(deadline);
  return true;
}

void Platform::RandomSeed(double seed) {
  state_->random.Seed(seed);
}

float Platform::RandomNext(float x) {
  // The negated test refuses NaN as well as zero and negatives. A positive argument has no further
  // effect on the number drawn.
  if (!(x > 0.0f)) {
    FailIllegalFunctionCall(FailingOperation::kRandomNext);
  }
  return state_->random.Next();
}

void Platform::ProgramExit() {
  state_->sound.Stop();
  // Clears the screen only when the width was 40; at 80 the last picture stays.
  state_->console.SetWidth(kStartingWidth);
  throw ProgramEnd{0, ""};
}

void Platform::GameBegins() {
  State& s = *state_;
  s.step = 0;
  s.host.GameBegins();
  if (s.journal != nullptr) {
    s.journal->GameBegins();
  }
}

void Platform::GameOverShown(float score) {
  State& s = *state_;
  s.host.GameOverShown(score);
  if (s.journal != nullptr) {
    s.journal->GameOverShown(s.console.screen(), score);
  }
}

void Platform::SetJournal(KeyJournal* journal) {
  state_->journal = journal;
}

void Platform::SetFeed(KeyFeed* feed) {
  state_->feed = feed;
}

CarriedState Platform::Carried() const {
  const State& s = *state_;
  const Screen& screen = s.console.screen();
  return CarriedState{.width = screen.width,
                      .foreground = s.console.foreground(),
                      .background = s.console.background(),
                      .cursor_row = screen.cursor_row,
                      .cursor_col = screen.cursor_col,
                      .cursor_visible = screen.cursor_visible,
                      .music = s.music,
                      .random = s.random.state(),
                      .keyboard = s.keyboard.Save()};
}

bool Platform::Restore(const CarriedState& state) {
  State& s = *state_;
  // The cursor may rest one past the last column, so 81 is valid at width 80. A background above 7
  // is not, because SetColor has reduced it before it is ever carried.
  const bool sane = (state.width == 40 || state.width == 80) && state.foreground >= 0 &&
                    state.foreground <= 31 && state.background >= 0 && state.background <= 7 &&
                    state.cursor_row >= 1 && state.cursor_row <= Screen::kRows &&
                    state.cursor_col >= 1 && state.cursor_col <= state.width + 1 &&
                    state.music.octave >= 0 && state.music.octave <= 6 && state.music.length >= 1 &&
                    state.music.length <= 64;
  // The keyboard comes last because its Restore is the one check that also changes something; a
  // state refused by the range checks never reaches it.
  if (!sane || !s.keyboard.Restore(state.keyboard)) {
    return false;
  }
  s.console.SetWidth(state.width);
  s.console.SetColor(state.foreground, state.background);
  // SetWidth clears only on a change, and then in the old colour, so the blanks are written again
  // in the restored one. Clear homes the cursor, hence the cursor is set after it.
  s.console.Clear();
  Screen& screen = s.console.screen();
  screen.cursor_row = state.cursor_row;
  screen.cursor_col = state.cursor_col;
  screen.cursor_visible = state.cursor_visible;
  s.music = state.music;
  s.random.Restore(state.random);
  return true;
}

const Screen& Platform::screen() const {
  return state_->console.screen();
}

long Platform::frames_begun() const {
  return state_->frames_begun;
}

// Only ProgramEnd is caught; other exceptions, FeedRanDry among them, pass on to the caller.
int PlatformRun(Host& host, const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnd& end) {
    // Silenced before the report, which can wait for a key while scheduled tones would play on.
    host.SoundStop();
    if (end.status == 255) {
      host.ReportFatal(end.report.c_str());
    }
    return end.status;
  }
  host.SoundStop();
  return 0;
}

}  // namespace korvand::platform
