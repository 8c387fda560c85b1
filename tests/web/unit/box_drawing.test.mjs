// Box-drawing glyphs as the painter draws them, read back pixel by pixel at
// several cell sizes: each arm reaches the edge on its own side and no line
// runs past the centre on a side the glyph does not name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BOX_ARMS, boxRectangles, boxThickness } from '../../../hosts/web/page/box_drawing.js';

// The glyph's lit pixels, a row of `width` booleans a pixel row.
function raster(arms, width, height) {
  const lit = Array.from({ length: height }, () => Array(width).fill(false));
  for (const [x, y, w, h] of boxRectangles(arms, width, height)) {
    assert.ok(x >= 0 && y >= 0 && x + w <= width && y + h <= height, `${[x, y, w, h]} in the cell`);
    assert.ok(w > 0 && h > 0, `${[x, y, w, h]} is no empty rectangle`);
    for (let row = y; row < y + h; ++row)
      for (let col = x; col < x + w; ++col) lit[row][col] = true;
  }
  return lit;
}

// How many separate runs of lit pixels a line of them holds.
const runs = (line) => line.filter((on, i) => on && !line[i - 1]).length;

const SIZES = [
  [8, 16],
  [12, 24],
  [16, 32],
  [5, 10],
];

for (const [width, height] of SIZES) {
  test(`every box glyph reaches exactly the edges it names, ${width} x ${height}`, () => {
    for (const [code, arms] of Object.entries(BOX_ARMS)) {
      const glyph = String.fromCodePoint(Number(code));
      const [left, right, up, down] = [...arms].map(Number);
      const lit = raster(arms, width, height);
      const column = (x) => lit.map((row) => row[x]);
      assert.equal(runs(column(0)), left, `${glyph}: lines at the left edge`);
      assert.equal(runs(column(width - 1)), right, `${glyph}: lines at the right edge`);
      assert.equal(runs(lit[0]), up, `${glyph}: lines at the top edge`);
      assert.equal(runs(lit[height - 1]), down, `${glyph}: lines at the bottom edge`);
      // On a side without an arm nothing passes the lines across the centre.
      const t = boxThickness(width);
      const cx = Math.floor((width - t) / 2);
      const cy = Math.floor((height - t) / 2);
      const spreadX = Math.max(up, down) === 2 ? t : 0;
      const spreadY = Math.max(left, right) === 2 ? t : 0;
      lit.forEach((row, y) =>
        row.forEach((on, x) => {
          if (!on) return;
          if (!right)
            assert.ok(x < cx + spreadX + t, `${glyph}: (${x}, ${y}) runs past on the right`);
          if (!left) assert.ok(x >= cx - spreadX, `${glyph}: (${x}, ${y}) runs past on the left`);
          if (!down) assert.ok(y < cy + spreadY + t, `${glyph}: (${x}, ${y}) runs past below`);
          if (!up) assert.ok(y >= cy - spreadY, `${glyph}: (${x}, ${y}) runs past above`);
        }),
      );
    }
  });
}

test('a single corner is two arms that meet at the centre and nothing else', () => {
  for (const [glyph, arms] of [
    ['\u250c', '0101'],
    ['\u2510', '1001'],
    ['\u2514', '0110'],
    ['\u2518', '1010'],
  ]) {
    for (const [width, height] of SIZES) {
      const t = boxThickness(width);
      const cx = Math.floor((width - t) / 2);
      const cy = Math.floor((height - t) / 2);
      const [left, right, up, down] = [...arms].map(Number);
      const lit = raster(arms, width, height);
      lit.forEach((row, y) =>
        row.forEach((on, x) => {
          const across = y >= cy && y < cy + t && (left ? x < cx + t : x >= cx);
          const upright = x >= cx && x < cx + t && (up ? y < cy + t : y >= cy);
          assert.equal(on, across || upright, `${glyph} ${width} x ${height} at (${x}, ${y})`);
        }),
      );
      assert.equal(right + down + left + up, 2);
    }
  }
});

test('a double corner turns its outer line to the outer line and its inner to the inner', () => {
  // ╔ at 16 x 32: lines 2 pixels thick, 2 apart either side of the centre.
  const lit = raster(BOX_ARMS[0x2554], 16, 32);
  const t = 2;
  const cx = 7;
  const cy = 15;
  assert.equal(boxThickness(16), t);
  // The outer corner: the upper line and the left line meet at (cx - t, cy - t).
  assert.ok(lit[cy - t][cx - t] && lit[cy - t][15] && lit[31][cx - t]);
  assert.ok(!lit[cy - t][cx - t - 1] && !lit[cy - t - 1][cx - t], 'nothing past the outer corner');
  // The inner corner at (cx + t, cy + t), and nothing of the inner lines before it.
  assert.ok(lit[cy + t][cx + t] && !lit[cy + t][cx + t - 1] && !lit[cy + t - 1][cx + t]);
  assert.ok(!lit[cy][cx], 'the centre itself stays dark between the lines');
});
