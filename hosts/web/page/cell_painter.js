// Draws the 80 x 25 cells on a canvas, and makes them blink: in the game
// worker on the canvas the page handed over (so neither the drawing nor
// the canvas's frames cost the page's own thread), or on the page itself
// where a canvas cannot be handed over. Blocks, shades and lines are
// rectangles, so no font decides their shape.
import { BOX_ARMS, boxRectangles } from './box_drawing.js';
import { COLUMNS, ROWS, CELLS } from './protocol.js';

// Draws the cells of `store` (a CellStore) on `canvas`; `newCanvas(width,
// height)` makes the canvases that hold each glyph.
export function createCellPainter(canvas, newCanvas, store) {
  const BLINK_MILLIS = 267;
  // The display's sixteen colours, in its own order.
  const PALETTE = [
    '#000000',
    '#0000aa',
    '#00aa00',
    '#00aaaa',
    '#aa0000',
    '#aa00aa',
    '#aa5500',
    '#aaaaaa',
    '#555555',
    '#5555ff',
    '#55ff55',
    '#55ffff',
    '#ff5555',
    '#ff55ff',
    '#ffff55',
    '#ffffff',
  ];
  const SHADES = { 0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75 };

  const context2d = canvas.getContext('2d', { alpha: false });
  const { chars, foregrounds, backgrounds, blinks } = store;
  const cursor = { row: 1, col: 1, visible: false };
  let cellWidth = 8;
  let cellHeight = 16;
  let showing = true;
  let blinkHidden = false;
  let blinkTimer = null;

  // One glyph at the top left of `g`, a canvas of one cell.
  function drawGlyph(g, code) {
    const half = cellHeight / 2;
    switch (code) {
      case 0x2588:
        g.fillRect(0, 0, cellWidth, cellHeight);
        return;
      case 0x2584:
        g.fillRect(0, half, cellWidth, half);
        return;
      case 0x2580:
        g.fillRect(0, 0, cellWidth, half);
        return;
      case 0x258c:
        g.fillRect(0, 0, Math.ceil(cellWidth / 2), cellHeight);
        return;
      case 0x2590: {
        const left = Math.floor(cellWidth / 2);
        g.fillRect(left, 0, cellWidth - left, cellHeight);
        return;
      }
      default:
        break;
    }
    if (code in SHADES) {
      g.globalAlpha = SHADES[code];
      g.fillRect(0, 0, cellWidth, cellHeight);
      return;
    }
    if (code in BOX_ARMS) {
      for (const rectangle of boxRectangles(BOX_ARMS[code], cellWidth, cellHeight)) {
        g.fillRect(...rectangle);
      }
      return;
    }
    g.font = `${Math.round(cellHeight * 0.8)}px "DejaVu Sans Mono", "Liberation Mono", monospace`;
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillText(String.fromCodePoint(code), cellWidth / 2, half);
  }

  // Each glyph in each colour is drawn once per cell size, then copied:
  // text and paths cost far more than a copy at every frame.
  const glyphs = new Map();
  function glyphImage(code, colour) {
    const key = code * 16 + colour;
    let image = glyphs.get(key);
    if (image === undefined) {
      image = newCanvas(cellWidth, cellHeight);
      const g = image.getContext('2d');
      g.fillStyle = PALETTE[colour];
      drawGlyph(g, code);
      glyphs.set(key, image);
    }
    return image;
  }

  const cursorIndex = () => (cursor.row - 1) * COLUMNS + (cursor.col - 1);

  function drawCell(i) {
    const x = (i % COLUMNS) * cellWidth;
    const y = Math.floor(i / COLUMNS) * cellHeight;
    context2d.fillStyle = PALETTE[backgrounds[i]];
    context2d.fillRect(x, y, cellWidth, cellHeight);
    const hidden = blinks[i] && blinkHidden;
    if (!hidden && chars[i] !== 32) context2d.drawImage(glyphImage(chars[i], foregrounds[i]), x, y);
    if (cursor.visible && !blinkHidden && i === cursorIndex()) {
      context2d.fillStyle = PALETTE[foregrounds[i]];
      const height = Math.max(1, Math.round(cellHeight / 8));
      context2d.fillRect(x, y + cellHeight - 2 * height, cellWidth, height);
    }
  }

  function drawBlinking() {
    for (let i = 0; i < CELLS; ++i) {
      if (blinks[i]) drawCell(i);
    }
    if (cursor.visible) drawCell(cursorIndex());
  }

  // The blink runs only while something blinks and the page shows.
  function updateBlinkTimer() {
    const wanted = showing && (cursor.visible || store.blinking > 0);
    if (wanted && blinkTimer === null) {
      blinkTimer = setInterval(() => {
        blinkHidden = !blinkHidden;
        drawBlinking();
      }, BLINK_MILLIS);
    } else if (!wanted && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      blinkHidden = false;
    }
  }

  return {
    // Whole device pixels per cell; every cell is drawn anew.
    resize(width, height) {
      cellWidth = width;
      cellHeight = height;
      canvas.width = COLUMNS * cellWidth;
      canvas.height = ROWS * cellHeight;
      glyphs.clear();
      for (let i = 0; i < CELLS; ++i) drawCell(i);
    },
    // Stores a picture's changes (protocol.js) and the cursor (row and
    // column from 1), and draws what they changed.
    update(changes, { row, col, visible }) {
      const oldCursor = cursorIndex();
      const cursorMoved = cursor.row !== row || cursor.col !== col || cursor.visible !== visible;
      Object.assign(cursor, { row, col, visible });
      if (cursorMoved) drawCell(oldCursor);
      store.apply(changes, drawCell);
      if (cursorMoved) drawCell(cursorIndex());
      updateBlinkTimer();
    },
    setShowing(shown) {
      showing = shown;
      updateBlinkTimer();
    },
  };
}
