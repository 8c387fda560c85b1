// The calls from the module into the page's script (page/page.js, the
// global KorvandPage). Times are in microseconds on the page's game clock,
// which stands still while the tab is hidden.
#pragma once

#include <cstddef>

#include "hosts/web/page_cell.h"

namespace korvand::hosts::page {

// The 80 x 25 cells, the cursor (1-based; shown when `cursor_visible`) and
// the name of the screen.
void Show(const PageCell* cells, int cursor_row, int cursor_col, bool cursor_visible,
          const char* screen_name);
[[nodiscard]] double Now();
[[nodiscard]] double TimeOfDay();
// The bytes of the next key event the page took, at most `capacity`; 0 when
// none is waiting.
[[nodiscard]] int TakeInput(unsigned char* bytes, int capacity);
// Yields to the browser until a key event is waiting, `micros` have passed
// on the game clock or the tab is shown again; a negative `micros` waits
// for a key alone.
void Wait(double micros);
void Tone(double start, double length, int frequency);
void SoundStop(double at);
// Shows the fatal report and yields until a key.
void ReportFatal(const char* report);
// Says the program has ended and yields until the player starts it again.
void AwaitReplay();
// The page's query, without its "?", into `text` (NUL-terminated).
void Query(char* text, int capacity);

}  // namespace korvand::hosts::page
