// Games shared as links in headless Chromium: the game just ended and each
// kept game shared as the page's address with the replay in its fragment,
// in the clipboard where the browser lets the page, else shown to copy by
// hand; the terminal program verifies the link.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, playToGameOver, waitFor } from './page_driver.mjs';
import { noBinary, runNative } from './native_program.mjs';

const { skip, withPage } = pageSuite();

// The link in the share panel, once made, and what the panel said of it.
async function sharedLink(page) {
  await waitFor(page, 'the link in the share panel', () =>
    document.getElementById('share-link').value.includes('#replay='),
  );
  return page.evaluate(() => ({
    link: document.getElementById('share-link').value,
    said: document.getElementById('share-said').textContent,
    address: location.href,
  }));
}

test(
  'the game just ended and a kept game are shared as a link the terminal verifies',
  { skip },
  (t) =>
    withPage({ query: '?mute&fps=20' }, async (page) => {
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      assert.equal(await page.isVisible('#share-last'), false, 'no game has ended yet');
      const score = await playToGameOver(page, 3);
      await page.click('#share-last');
      const last = await sharedLink(page);
      assert.equal(last.link.slice(0, last.link.indexOf('#')), last.address);
      assert.match(last.link, /#replay=[A-Za-z0-9_-]+$/);
      const payload = last.link.length - last.address.length;
      t.diagnostic(`the link's fragment: ${payload} characters`);
      assert.ok(payload < 1000, `${payload} characters`);
      assert.match(last.said, /is in the clipboard/);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), last.link);
      // The keys are the panel's while it is open; Escape gives them back.
      await page.keyboard.press('Escape');
      assert.equal(await page.isVisible('#share'), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');

      await page.click('#best-button');
      await page.click('#best tbody tr:first-child button');
      const kept = await sharedLink(page);
      assert.equal(kept.link, last.link, 'the kept game is the game just ended');
      assert.equal(await page.evaluate(() => window.korvand.shareLink(1)), last.link);
      await page.click('#share-close');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Download');

      if (noBinary) {
        t.diagnostic(`the native check is skipped: ${noBinary}`);
        return;
      }
      const { frames } = (await page.evaluate(() => window.korvand.scores()))[0];
      const checked = await runNative(['--replay', last.link, '--check']);
      assert.equal(checked.status, 0, checked.stdout + checked.stderr);
      assert.equal(
        checked.stdout,
        `game 1: score ${score} in ${frames} frames: as recorded\n` +
          'every game starts as the program starts it\nverified\n',
      );
    }),
);

// An older browser, or a page not served securely, has no clipboard to write.
function withoutClipboard() {
  delete Navigator.prototype.clipboard;
}

test('where the page has no clipboard the link is selected to copy by hand', { skip }, () =>
  withPage({ query: '?mute', init: { script: withoutClipboard } }, async (page) => {
    await playToGameOver(page);
    await page.click('#share-last');
    const { link, said } = await sharedLink(page);
    assert.match(said, /selected above, to copy by hand/);
    const selected = await page.evaluate(() => {
      const field = document.getElementById('share-link');
      return document.activeElement === field
        ? field.value.slice(field.selectionStart, field.selectionEnd)
        : null;
    });
    assert.equal(selected, link);
  }),
);
