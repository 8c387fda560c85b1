// A line for the player beside the game (here: a file that is no replay)
// leaves the picture as large as it was, on a desktop and on a phone held
// either way, and is there to be read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite } from './page_driver.mjs';

const { skip, withPage } = pageSuite();

const box = (page, selector) =>
  page.evaluate((selector) => {
    const { left, top, right, bottom } = document.querySelector(selector).getBoundingClientRect();
    return { left, top, right, bottom };
  }, selector);

for (const { name, options } of [
  // 600 px high: a line below the picture once took a cell's height from it.
  { name: 'a desktop window of 1000 x 600', options: { viewport: { width: 1000, height: 600 } } },
  { name: 'a desktop window of 1280 x 720', options: { viewport: { width: 1280, height: 720 } } },
  {
    name: 'a phone held upright',
    options: { touch: true, scale: 3, viewport: { width: 390, height: 844 } },
  },
  {
    name: 'a phone held sideways',
    options: { touch: true, scale: 3, viewport: { width: 844, height: 390 } },
  },
]) {
  test(`a line beside the game leaves the picture its size: ${name}`, { skip }, () =>
    withPage({ ...options, query: '?mute' }, async (page) => {
      const before = await box(page, '#screen');
      await page.setInputFiles('#replay-file', {
        name: 'notes.replay',
        mimeType: 'text/plain',
        buffer: Buffer.from('no replay at all\n'),
      });
      await page.waitForSelector('#message:not([hidden])');
      assert.match(await page.textContent('#message'), /^notes\.replay is not a replay file/);
      assert.deepEqual(await box(page, '#screen'), before, 'the picture as it was');
      const line = await box(page, '#message');
      const viewport = page.viewportSize();
      assert.ok(
        line.top >= 0 && line.bottom <= viewport.height && line.bottom > line.top,
        `the line within the window: ${JSON.stringify(line)}`,
      );
    }),
  );
}
