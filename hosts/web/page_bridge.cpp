#include "hosts/web/page_bridge.h"

#include <emscripten.h>

// Each waits through Asyncify: the module unwinds, the game worker's event
// loop runs, and its callback rewinds the module where it stopped. (The bodies are JavaScript,
// which the C++ formatter would break.)
// clang-format off
EM_JS(void, korvand_page_show, (const void* cells, const void* changed, int count, int row, int col, int visible, const char* name), {
  KorvandPage.show(HEAPU8, cells, changed, count, row, col, visible !== 0, name ? UTF8ToString(name) : null);
});
EM_JS(double, korvand_page_now, (), { return KorvandPage.now(); });
EM_JS(double, korvand_page_time_of_day, (), { return KorvandPage.timeOfDay(); });
EM_JS(int, korvand_page_take_input, (unsigned char* bytes, int capacity), {
  return KorvandPage.takeInput(HEAPU8, bytes, capacity);
});
EM_JS(void, korvand_page_wait, (double micros), {
  return Asyncify.handleSleep(function(wakeUp) { KorvandPage.wait(micros, wakeUp); });
});
EM_JS(void, korvand_page_tone, (double start, double length, int frequency), {
  KorvandPage.tone(start, length, frequency);
});
EM_JS(void, korvand_page_sound_stop, (double at), { KorvandPage.soundStop(at); });
EM_JS(void, korvand_page_report_fatal, (const char* report), {
  const text = UTF8ToString(report);
  return Asyncify.handleSleep(function(wakeUp) { KorvandPage.reportFatal(text, wakeUp); });
});
EM_JS(void, korvand_page_await_replay, (), {
  return Asyncify.handleSleep(function(wakeUp) { KorvandPage.awaitReplay(wakeUp); });
});
EM_JS(void, korvand_page_query, (char* text, int capacity), {
  stringToUTF8(KorvandPage.query(), text, capacity);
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

void AwaitReplay() {
  korvand_page_await_replay();
}

void Query(char* text, int capacity) {
  korvand_page_query(text, capacity);
}

}  // namespace korvand::hosts::page
