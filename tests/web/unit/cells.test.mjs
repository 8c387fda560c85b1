// The cells between the module and the page without a browser: the layout
// the page reads against the C++ structure the module writes, a picture's
// changes read from memory laid out as the module lays it, and the cell
// store the painter draws and the page reads back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CellStore } from '../../../hosts/web/page/cell_store.js';
import {
  CELLS,
  CELL_LAYOUT,
  CHANGED_INDEX_BYTES,
  COLUMNS,
  ROWS,
  changesFromMemory,
  packColours,
  unpackColours,
} from '../../../hosts/web/page/protocol.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const source = (path) => readFileSync(join(root, path), 'utf8');
// The first of `paths` that the tree holds.
const firstSource = (...paths) => source(paths.find((path) => existsSync(join(root, path))));

const SIZES = { 'std::uint8_t': 1, 'std::uint16_t': 2, 'std::uint32_t': 4, 'std::uint64_t': 8 };

// The fields of the C++ structure `name` in `text`, each at the offset a
// compiler gives it (each aligned to its own size), and the whole size.
function structLayout(text, name) {
  const body = new RegExp(`struct ${name} \\{([^}]*)\\};`).exec(text);
  assert.ok(body, `struct ${name} is in the header`);
  const fields = {};
  let offset = 0;
  let largest = 1;
  for (const [, type, field] of body[1].matchAll(/(std::uint\d+_t)\s+(\w+)/g)) {
    const size = SIZES[type];
    offset = Math.ceil(offset / size) * size;
    fields[field] = { offset, size };
    offset += size;
    largest = Math.max(largest, size);
  }
  return { fields, bytes: Math.ceil(offset / largest) * largest };
}

test('the page reads each cell as the module lays it out', () => {
  const header = firstSource('hosts/web/page_cell.h', 'app/web/page_cell.h');
  const { fields, bytes } = structLayout(header, 'PageCell');
  assert.equal(CELL_LAYOUT.bytes, bytes);
  assert.match(header, new RegExp(`static_assert\\(sizeof\\(PageCell\\) == ${bytes}\\)`));
  for (const name of ['character', 'foreground', 'background', 'blink']) {
    assert.deepEqual(CELL_LAYOUT[name], fields[name], name);
  }
});

test('the page counts the cells and reads their indices as the module lists them', () => {
  const picture = firstSource('hosts/web/cell_picture.h', 'app/web/cell_picture.h');
  const changed = /std::array<std::(uint\d+_t), kCells> changed_/.exec(picture);
  assert.ok(changed, 'the list of changed cells is in the header');
  assert.equal(CHANGED_INDEX_BYTES, SIZES[`std::${changed[1]}`]);
  const shown = source('hosts/terminal/shown_picture.h');
  assert.equal(COLUMNS, Number(/kPictureColumns = (\d+);/.exec(shown)[1]));
  const screen = source('platform/screen.h');
  assert.equal(ROWS, Number(/kRows = (\d+);/.exec(screen)[1]));
  assert.equal(CELLS, COLUMNS * ROWS);
});

// A module's memory holding `cells` ({ index, character, foreground,
// background, blink }) and the list of their indices, at odd places as the
// module's allocator may give them.
function memoryWith(cells) {
  const heap = new Uint8Array(64 + CELLS * CELL_LAYOUT.bytes + 2 * CELLS);
  const view = new DataView(heap.buffer);
  const cellsAddress = 16;
  const changedAddress = cellsAddress + CELLS * CELL_LAYOUT.bytes + 6;
  cells.forEach((cell, k) => {
    const at = cellsAddress + cell.index * CELL_LAYOUT.bytes;
    view.setUint32(at + CELL_LAYOUT.character.offset, cell.character, true);
    view.setUint8(at + CELL_LAYOUT.foreground.offset, cell.foreground);
    view.setUint8(at + CELL_LAYOUT.background.offset, cell.background);
    view.setUint8(at + CELL_LAYOUT.blink.offset, cell.blink);
    view.setUint16(changedAddress + k * CHANGED_INDEX_BYTES, cell.index, true);
  });
  return { heap, cellsAddress, changedAddress };
}

const CASES = [
  { name: 'the first cell', index: 0, character: 0x2591, foreground: 7, background: 0, blink: 0 },
  {
    name: 'the last cell',
    index: CELLS - 1,
    character: 0x41,
    foreground: 15,
    background: 7,
    blink: 1,
  },
  {
    name: 'a cell past 255',
    index: 300,
    character: 0x256c,
    foreground: 11,
    background: 1,
    blink: 1,
  },
  {
    name: 'a character beyond 16 bits',
    index: 81,
    character: 0x1f600,
    foreground: 12,
    background: 4,
    blink: 0,
  },
];

test("a picture's changes are read from the module's memory, cell for cell", () => {
  const { heap, cellsAddress, changedAddress } = memoryWith(CASES);
  const changes = changesFromMemory(heap, cellsAddress, changedAddress, CASES.length);
  assert.equal(changes.length, 3 * CASES.length);
  CASES.forEach((cell, k) => {
    assert.equal(changes[3 * k], cell.index, cell.name);
    assert.equal(changes[3 * k + 1], cell.character, cell.name);
    assert.deepEqual(unpackColours(changes[3 * k + 2]), {
      foreground: cell.foreground,
      background: cell.background,
      blink: cell.blink,
    });
  });
});

test('the cell store keeps what the changes say and reads it back by row and column', () => {
  const { heap, cellsAddress, changedAddress } = memoryWith(CASES);
  const store = new CellStore();
  assert.equal(store.rowText(1), ' '.repeat(COLUMNS));
  const seen = [];
  store.apply(changesFromMemory(heap, cellsAddress, changedAddress, CASES.length), (i) =>
    seen.push(i),
  );
  assert.deepEqual(
    seen,
    CASES.map((cell) => cell.index),
  );
  assert.deepEqual(store.cell(1, 1), { ch: '\u2591', fg: 7, bg: 0, blink: false });
  assert.deepEqual(store.cell(ROWS, COLUMNS), { ch: 'A', fg: 15, bg: 7, blink: true });
  assert.deepEqual(store.cell(4, 61), { ch: '\u256c', fg: 11, bg: 1, blink: true });
  assert.equal(store.rowText(2), ` \u{1f600}${' '.repeat(COLUMNS - 2)}`);
  assert.equal(store.blinking, 2);
});

test('the cell store counts the blinking cells as they start and stop', () => {
  const store = new CellStore();
  const change = (index, blink) => new Uint32Array([index, 0x41, packColours(7, 0, blink)]);
  for (const [index, blink, blinking] of [
    [5, 1, 1],
    [5, 1, 1],
    [6, 1, 2],
    [5, 0, 1],
    [6, 0, 0],
    [6, 0, 0],
  ]) {
    store.apply(change(index, blink));
    assert.equal(store.blinking, blinking, `cell ${index} blink ${blink}`);
  }
});

test('colours pack into one number and back, each byte its own', () => {
  for (const [foreground, background, blink] of [
    [0, 0, 0],
    [15, 7, 1],
    [255, 255, 255],
    [1, 2, 0],
  ]) {
    assert.deepEqual(unpackColours(packColours(foreground, background, blink)), {
      foreground,
      background,
      blink,
    });
  }
});
