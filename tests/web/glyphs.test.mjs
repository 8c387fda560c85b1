// The title's box corners as the canvas shows them, at two sizes: each arm
// reaches the edge of the cell on its own side, and no line runs past the
// centre on a side the glyph does not name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite } from './page_driver.mjs';

const { skip, withPage } = pageSuite();

// Each corner's arms: left, right, up, down.
const CORNERS = {
  '\u250c': [0, 1, 0, 1],
  '\u2510': [1, 0, 0, 1],
  '\u2514': [0, 1, 1, 0],
  '\u2518': [1, 0, 1, 0],
};

for (const viewport of [
  { width: 1280, height: 720 },
  { width: 700, height: 500 },
]) {
  test(
    `the title's box corners are drawn exactly, ${viewport.width} x ${viewport.height}`,
    { skip },
    () =>
      // Drawn on the page's own thread, so the test reads the canvas itself;
      // another test holds the worker's pixels to the same.
      withPage({ drawOnPage: true, viewport }, async (page) => {
        const cells = await page.evaluate((corners) => {
          const found = [];
          window.korvand.rows().forEach((text, row) =>
            [...text].forEach((ch, col) => {
              if (ch in corners) found.push({ ch, row: row + 1, col: col + 1 });
            }),
          );
          const canvas = document.getElementById('screen');
          const width = canvas.width / 80;
          const height = canvas.height / 25;
          const context = canvas.getContext('2d');
          return found.map((cell) => {
            const { data } = context.getImageData(
              (cell.col - 1) * width,
              (cell.row - 1) * height,
              width,
              height,
            );
            const lit = [];
            for (let y = 0; y < height; ++y) {
              lit.push(
                Array.from(
                  { length: width },
                  (_, x) =>
                    data[4 * (y * width + x)] +
                      data[4 * (y * width + x) + 1] +
                      data[4 * (y * width + x) + 2] >
                    120,
                ),
              );
            }
            return { ...cell, width, height, lit };
          });
        }, CORNERS);
        assert.deepEqual(cells.map((cell) => cell.ch).sort(), Object.keys(CORNERS).sort());
        for (const { ch, width, height, lit } of cells) {
          const [left, right, up, down] = CORNERS[ch];
          const column = (x) => lit.map((row) => row[x]);
          assert.equal(column(0).some(Boolean), left === 1, `${ch}: the left edge`);
          assert.equal(column(width - 1).some(Boolean), right === 1, `${ch}: the right edge`);
          assert.equal(lit[0].some(Boolean), up === 1, `${ch}: the top edge`);
          assert.equal(lit[height - 1].some(Boolean), down === 1, `${ch}: the bottom edge`);
          // The centre lines: the columns lit at the top or bottom edge, the
          // rows lit at the left or right edge.
          const edgeColumns = (up ? lit[0] : lit[height - 1]).flatMap((on, x) => (on ? [x] : []));
          const edgeRows = column(left ? 0 : width - 1).flatMap((on, y) => (on ? [y] : []));
          const [firstX, lastX] = [edgeColumns[0], edgeColumns.at(-1)];
          const [firstY, lastY] = [edgeRows[0], edgeRows.at(-1)];
          lit.forEach((row, y) =>
            row.forEach((on, x) => {
              if (!on) return;
              const where = `${ch} ${width} x ${height} at (${x}, ${y})`;
              assert.ok(right || x <= lastX, `${where} runs past the centre on the right`);
              assert.ok(left || x >= firstX, `${where} runs past the centre on the left`);
              assert.ok(down || y <= lastY, `${where} runs past the centre below`);
              assert.ok(up || y >= firstY, `${where} runs past the centre above`);
              assert.ok(
                (x >= firstX && x <= lastX) || (y >= firstY && y <= lastY),
                `${where} is on neither line`,
              );
            }),
          );
          // The two arms meet: the corner of the centre lines is lit.
          assert.ok(lit[left ? firstY : lastY][up ? firstX : lastX], `${ch}: the arms meet`);
        }
      }),
  );
}
