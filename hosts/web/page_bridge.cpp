/*
 * Carries each C++ call across to the JavaScript `page` object: the functions in the namespace
 * below turn bools and the frame count into plain numbers, and the EM_JS bodies decode strings or
 * pass addresses on beside HEAPU8. Three calls, the wait, the fatal report and the wait for the
 * next run, suspend the module until the page calls wakeUp; the rest return without yielding.
 */
#include "hosts/web/page_bridge.h"

#include <emscripten.h>

// The page's calls are the game worker's `page` object, handed to the
// module's factory. Each waits through Asyncify: the module unwinds, the game worker's event
// loop runs, and its callback rewinds the module where it stopped. (The bodies are JavaScript,
// which the C++ formatter would break.)
// clang-format off
EM_JS(void, korvand_page_show, (const void* cells, const void* changed, int count, int row, int col, int visible, const char* name), {
  Module.page.show(HEAPU8, cells, changed, count, row, col, visible !== 0, name ? UTF8ToString(name) : null);
});
// Microseconds cross as doubles, which hold whole numbers exactly up to 2^53 and may carry a
// fraction; the web host floors them.
EM_JS(double, korvand_page_now, (), { return Module.page.now(); });
EM_JS(double, korvand_page_time_of_day, (), { return Module.page.timeOfDay(); });
// The page writes straight into the module's memory at `bytes`. HEAPU8 goes along on each call:
// Emscripten replaces that view when memory grows, so one the page had kept would go stale.
EM_JS(int, korvand_page_take_input, (unsigned char* bytes, int capacity), {
  return Module.page.takeInput(HEAPU8, bytes, capacity);
});
EM_JS(void, korvand_page_wait, (double micros), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.wait(micros, wakeUp); });
});
EM_JS(void, korvand_page_tone, (double start, double length, int frequency), {
  Module.page.tone(start, length, frequency);
});
EM_JS(void, korvand_page_sound_stop, (double at), { Module.page.soundStop(at); });
// Asyncify enters this body again on the rewind, so only work that may be repeated can stand
// outside handleSleep; the callback inside is not started a second time.
EM_JS(void, korvand_page_report_fatal, (const char* report), {
  const text = UTF8ToString(report);
  return Asyncify.handleSleep(function(wakeUp) { Module.page.reportFatal(text, wakeUp); });
});
// The value the page gives wakeUp becomes this function's result, which is why handleSleep's own
// result must be returned.
EM_JS(int, korvand_page_await_next_run, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.page.awaitNextRun(wakeUp); });
});
EM_JS(void, korvand_page_keep_game, (int score, double frames, const char* options, const char* replay, const char* run), {
  Module.page.keepGame(score, frames, UTF8ToString(options), UTF8ToString(replay), UTF8ToString(run));
});
EM_JS(int, korvand_page_offered_replay_size, (), { return Module.page.offeredReplaySize(); });
// The page must call the arrow function before it returns, while `name` still points to the
// caller's buffer. stringToUTF8 writes at most `capacity` bytes with the NUL and cuts a longer
// name.
EM_JS(void, korvand_page_take_offered_replay, (char* bytes, int size, char* name, int capacity), {
  Module.page.takeOfferedReplay(HEAPU8, bytes, size, (text) => stringToUTF8(text, name, capacity));
});
EM_JS(void, korvand_page_showing_replay, (int showing), { Module.page.showingReplay(showing !== 0); });
EM_JS(void, korvand_page_replay_paused, (int paused), { Module.page.replayPaused(paused !== 0); });
EM_JS(void, korvand_page_tell, (const char* text), { Module.page.tell(UTF8ToString(text)); });
EM_JS(void, korvand_page_query, (char* text, int capacity), {
  stringToUTF8(Module.page.query(), text, capacity);
});
// clang-format on

namespace korvand::hosts::page {

void Show(const PageCell* cells, const std::uint16_t* changed, int changed_count, int cursor_row,
          int cursor_col, bool cursor_visible, const char* screen_name) {
  korvand_page_show(cells, changed, changed_count, cursor_row, cursor_col, cursor_visible ? 1 : 0,
                    screen_name);
}

double Now() {
  return korvand_page_now();
}

double TimeOfDay() {
  return korvand_page_time_of_day();
}

int TakeInput(unsigned char* bytes, int capacity) {
  return korvand_page_take_input(bytes, capacity);
}

void Wait(double micros) {
  korvand_page_wait(micros);
}

void Tone(double start, double length, int frequency) {
  korvand_page_tone(start, length, frequency);
}

void SoundStop(double at) {
  korvand_page_sound_stop(at);
}

void ReportFatal(const char* report) {
  korvand_page_report_fatal(report);
}

bool AwaitNextRun() {
  return korvand_page_await_next_run() != 0;
}

void KeepGame(int score, long frames, const char* options, const char* replay, const char* run) {
  korvand_page_keep_game(score, static_cast<double>(frames), options, replay, run);
}

int OfferedReplaySize() {
  return korvand_page_offered_replay_size();
}

// `bytes` must have room for the whole `size` that OfferedReplaySize gave, so that is asked first.
void TakeOfferedReplay(char* bytes, int size, char* name, int name_capacity) {
  korvand_page_take_offered_replay(bytes, size, name, name_capacity);
}

void ShowingReplay(bool showing) {
  korvand_page_showing_replay(showing ? 1 : 0);
}

void ReplayPaused(bool paused) {
  korvand_page_replay_paused(paused ? 1 : 0);
}

void Tell(const char* text) {
  korvand_page_tell(text);
}

// A query longer than the buffer is cut: with a capacity of 256, at most 255 bytes arrive before
// the NUL.
void Query(char* text, int capacity) {
  korvand_page_query(text, capacity);
}

}  // namespace korvand::hosts::page
