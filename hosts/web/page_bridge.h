// The calls from the module into the game worker's script
// (page/game_worker.js, its `page` object). Times are in microseconds
// on the page's game clock, which stands still while the tab is hidden.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/web/page_cell.h"

namespace korvand::hosts::page {

// The 80 x 25 cells, of which the `changed_count` listed in `changed` (by
// index, row * 80 + column from 0) differ from the last ones shown; the
// cursor (1-based; shown when `cursor_visible`); the name of the screen when
// it changed, else null.
void Show(const PageCell* cells, const std::uint16_t* changed, int changed_count, int cursor_row,
          int cursor_col, bool cursor_visible, const char* screen_name);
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
// Says the program has ended and yields until the player starts it again
// (true) or hands over a replay to show (false).
[[nodiscard]] bool AwaitNextRun();
// A game that reached its game-over question, for the page's hall of fame
// (`replay` the game alone) and its board (`run` the run so far).
void KeepGame(int score, long frames, const char* options, const char* replay, const char* run);
// The size in bytes of the replay file the player handed over, -1 when none is waiting.
[[nodiscard]] int OfferedReplaySize();
// That file's `size` bytes into `bytes` and its name into `name`
// (NUL-terminated); the page forgets it.
void TakeOfferedReplay(char* bytes, int size, char* name, int name_capacity);
// Whether a replay is being shown, so the page words its controls and notices for it.
void ShowingReplay(bool showing);
// Whether the replay shown is paused, so the page says so over the picture.
void ReplayPaused(bool paused);
// A line for the player beside the game, such as why a file is no replay.
void Tell(const char* text);
// The page's query, without its "?", into `text` (NUL-terminated).
void Query(char* text, int capacity);

}  // namespace korvand::hosts::page
