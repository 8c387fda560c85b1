// The page on a phone, as Chromium emulates one (touch, three device pixels
// to a CSS pixel): the picture as large as the screen allows, its cells
// sharp, and the touch controls where a thumb reaches them without covering
// the picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, screenIs } from './page_driver.mjs';

const { skip, withPage } = pageSuite();

for (const { name, viewport, landscape } of [
  { name: 'upright', viewport: { width: 390, height: 844 }, landscape: false },
  { name: 'sideways', viewport: { width: 844, height: 390 }, landscape: true },
  {
    name: "sideways with the browser's bars",
    viewport: { width: 844, height: 340 },
    landscape: true,
  },
]) {
  test(
    `on a phone held ${name} the picture fills the screen, the controls beside it`,
    { skip },
    () =>
      withPage({ touch: true, viewport, scale: 3, query: '?mute' }, async (page) => {
        await page.tap('#screen');
        await page.tap('#touch [data-key="Enter"]');
        await screenIs(page, 'play');
        const shown = await page.evaluate(() => {
          const canvas = document.getElementById('screen');
          const box = (element) => {
            const { left, right, top, bottom, width, height } = element.getBoundingClientRect();
            return { left, right, top, bottom, width, height };
          };
          const buttons = [...document.querySelectorAll('#touch button, #help button')]
            .filter((button) => button.offsetParent !== null)
            .map((button) => ({ name: button.textContent, ...box(button) }));
          return { canvas: box(canvas), pixels: [canvas.width, canvas.height], buttons };
        });
        const { canvas, pixels, buttons } = shown;
        // Sharp: whole device pixels a cell, the backing store as drawn.
        assert.equal(pixels[0] % 80, 0);
        assert.equal(pixels[1] % 25, 0);
        assert.equal(Math.round(canvas.width * 3), pixels[0]);
        if (landscape) {
          assert.ok(
            canvas.height >= 0.85 * viewport.height,
            `${canvas.height} of ${viewport.height} high`,
          );
        } else {
          assert.ok(
            canvas.width >= 0.95 * viewport.width,
            `${canvas.width} of ${viewport.width} wide`,
          );
        }
        const keys = ['End', 'Fire', 'Left', 'Right', 'Stop'];
        assert.deepEqual(
          buttons.map((button) => button.name).sort(),
          [...keys, 'Best games', 'Fullscreen', 'Play a replay\u2026', 'Sound off'].sort(),
        );
        for (const button of buttons) {
          const where = `${button.name} at ${JSON.stringify(button)}`;
          assert.ok(button.left >= 0 && button.top >= 0, `${where} on the screen`);
          assert.ok(
            button.right <= viewport.width && button.bottom <= viewport.height,
            `${where} on the screen`,
          );
          const overPicture =
            button.left < canvas.right &&
            button.right > canvas.left &&
            button.top < canvas.bottom &&
            button.bottom > canvas.top;
          assert.ok(!overPicture, `${where} covers the picture at ${JSON.stringify(canvas)}`);
          // Upright, the touch keys directly under the picture: within two rows of them.
          if (!landscape && keys.includes(button.name))
            assert.ok(button.top - canvas.bottom < 120, `${where} is right under the picture`);
        }
      }),
  );
}
