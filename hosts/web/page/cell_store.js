// The 80 x 25 cells as the last picture left them: what the painter draws
// and what the page reads back for window.korvand and its top line.
import { CELLS, COLUMNS, CHANGE_WORDS, unpackColours } from './protocol.js';

export class CellStore {
  constructor() {
    this.chars = new Uint32Array(CELLS).fill(32);
    this.foregrounds = new Uint8Array(CELLS).fill(7);
    this.backgrounds = new Uint8Array(CELLS);
    this.blinks = new Uint8Array(CELLS);
    this.blinking = 0; // how many cells blink
  }

  // Takes a picture's changes (protocol.js); calls `changed(i)` for each
  // changed cell after it is stored.
  apply(changes, changed = () => {}) {
    for (let k = 0; k < changes.length; k += CHANGE_WORDS) {
      const i = changes[k];
      const { foreground, background, blink } = unpackColours(changes[k + 2]);
      this.chars[i] = changes[k + 1];
      this.foregrounds[i] = foreground;
      this.backgrounds[i] = background;
      this.blinking += (blink ? 1 : 0) - (this.blinks[i] ? 1 : 0);
      this.blinks[i] = blink;
      changed(i);
    }
  }

  // Row `row` (from 1) as text.
  rowText(row) {
    return String.fromCodePoint(...this.chars.subarray((row - 1) * COLUMNS, row * COLUMNS));
  }

  // The cell at `row`, `col` (from 1).
  cell(row, col) {
    const i = (row - 1) * COLUMNS + (col - 1);
    return {
      ch: String.fromCodePoint(this.chars[i]),
      fg: this.foregrounds[i],
      bg: this.backgrounds[i],
      blink: this.blinks[i] === 1,
    };
  }
}
