// What the page and the game worker say to each other, and how the
// module's cells are laid out in its memory (hosts/web/page_cell.h): the
// one place either side names a message or reads a cell.
export const COLUMNS = 80;
export const ROWS = 25;
export const CELLS = COLUMNS * ROWS;

// One cell in the module's memory: its byte offsets and sizes.
export const CELL_LAYOUT = Object.freeze({
  bytes: 8,
  character: { offset: 0, size: 4 },
  foreground: { offset: 4, size: 1 },
  background: { offset: 5, size: 1 },
  blink: { offset: 6, size: 1 },
});
// The changed cells' indices (row * 80 + column, from 0), as the module lists them.
export const CHANGED_INDEX_BYTES = 2;

// The page to the worker.
export const ToWorker = Object.freeze({
  START: 'start', // { canvas, query, clock }: the canvas handed over or null
  MODULE_BYTES: 'module-bytes', // { bytes }: korvand.wasm as the page fetched it, or null
  RESIZE: 'resize', // { cellWidth, cellHeight } in device pixels
  KEY: 'key', // { text }: the bytes a terminal sends for one key
  CLOCK: 'clock', // { clock }: the game clock's state after the tab hid or showed
  PLAY_AGAIN: 'play-again', // the player starts the program again
  FATAL_SEEN: 'fatal-seen', // the player has read the fatal report
  REPLAY_FILE: 'replay-file', // { name, bytes }: a replay to show
});

// The worker to the page.
export const ToPage = Object.freeze({
  PICTURE: 'picture', // { changes, row, col, visible, name, at }
  PAINTED: 'painted', // { at }: the worker drew its first picture
  TONE: 'tone', // { start, length, frequency }
  SOUND_STOP: 'sound-stop', // { at }
  FATAL: 'fatal', // { text }
  ENDED: 'ended', // the program ended; it waits to be started again or given a replay
  // { score, frames, options, replay, run }: a game that reached its end,
  // `replay` the game alone, `run` the run so far (for a board)
  KEPT: 'kept',
  SHOWING_REPLAY: 'showing-replay', // { showing }
  REPLAY_PAUSED: 'replay-paused', // { paused }: the replay shown is paused or goes on
  TELL: 'tell', // { text }: a line for the player
  ABORT: 'abort', // { what }: the module failed
  LOAD_FAILED: 'load-failed', // { why }: the module could not be made
});

// A picture's changed cells go from the worker to the page as three numbers
// a cell: its index, its character, and its foreground, background and
// blink as the bytes of one number, lowest first.
export const CHANGE_WORDS = 3;

export const packColours = (foreground, background, blink) =>
  (foreground | (background << 8) | (blink << 16)) >>> 0;

export const unpackColours = (colours) => ({
  foreground: colours & 0xff,
  background: (colours >>> 8) & 0xff,
  blink: (colours >>> 16) & 0xff,
});

// The changes of one picture, read from the module's memory: `heap` its
// bytes, `cellsAddress` the first cell, `changedAddress` the first of
// `count` indices.
export function changesFromMemory(heap, cellsAddress, changedAddress, count) {
  const view = new DataView(heap.buffer, heap.byteOffset);
  const changes = new Uint32Array(CHANGE_WORDS * count);
  for (let k = 0; k < count; ++k) {
    const i = view.getUint16(changedAddress + k * CHANGED_INDEX_BYTES, true);
    const cell = cellsAddress + i * CELL_LAYOUT.bytes;
    changes[CHANGE_WORDS * k] = i;
    changes[CHANGE_WORDS * k + 1] = view.getUint32(cell + CELL_LAYOUT.character.offset, true);
    changes[CHANGE_WORDS * k + 2] = packColours(
      view.getUint8(cell + CELL_LAYOUT.foreground.offset),
      view.getUint8(cell + CELL_LAYOUT.background.offset),
      view.getUint8(cell + CELL_LAYOUT.blink.offset),
    );
  }
  return changes;
}
