// The page's own controls in headless Chromium: the touch "End" that takes
// a second tap, the touch buttons shown only where they act, the keys back
// with the game after the replay chooser is cancelled, and the list of best
// games holding the game's clock while it is open.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, screenIs, startPlaying, waitFor } from './page_driver.mjs';

const { skip, withPage } = pageSuite();
const PHONE = { touch: true, viewport: { width: 844, height: 390 }, query: '?mute' };

test('the touch "End" ends the game only at a second tap', { skip }, () =>
  withPage(PHONE, async (page) => {
    await page.tap('#screen');
    await screenIs(page, 'instructions');
    await page.tap('#touch [data-key="Enter"]');
    await screenIs(page, 'play');
    await page.tap('#touch-end');
    await waitFor(
      page,
      '"End" armed',
      () => document.getElementById('touch-end').textContent === 'Tap again to end',
    );
    // The game runs on: its clock on the top line moves.
    const top = await page.evaluate(() => window.korvand.rows()[0]);
    await waitFor(
      page,
      'the top line to change',
      (shown) => window.korvand.rows()[0] !== shown,
      top,
    );
    assert.equal(await page.evaluate(() => window.korvand.screen()), 'play');
    await page.tap('#touch-end');
    await screenIs(page, 'game-over');
    assert.equal(await page.textContent('#touch-end'), 'End');
  }),
);

test('an armed "End" falls back after a while and a tap then only arms it', { skip }, () =>
  withPage(PHONE, async (page) => {
    await page.tap('#screen');
    await page.tap('#touch [data-key="Enter"]');
    await screenIs(page, 'play');
    await page.tap('#touch-end');
    await waitFor(
      page,
      '"End" disarmed',
      () => document.getElementById('touch-end').textContent === 'End',
    );
    await page.tap('#touch-end');
    await waitFor(
      page,
      '"End" armed',
      () => document.getElementById('touch-end').textContent === 'Tap again to end',
    );
    assert.equal(await page.evaluate(() => window.korvand.screen()), 'play');
  }),
);

test("on the program's end no touch key that does nothing is shown", { skip }, () =>
  withPage(PHONE, async (page) => {
    await page.tap('#screen');
    await page.tap('#touch [data-key="Enter"]');
    await screenIs(page, 'play');
    await page.tap('#touch-end');
    await page.tap('#touch-end');
    await screenIs(page, 'game-over');
    assert.equal(await page.isVisible('#touch [data-key="y"]'), true);
    await page.tap('#touch [data-key="n"]');
    await page.tap('#touch [data-key="Enter"]');
    await screenIs(page, 'ended');
    const shown = await page.$$eval('#touch button', (buttons) =>
      buttons.filter((button) => button.offsetParent !== null).map((button) => button.textContent),
    );
    assert.deepEqual(shown, []);
    assert.equal(await page.isVisible('#play-again'), true);
  }),
);

test('after the replay chooser is cancelled Space and Enter reach the game', { skip }, () =>
  withPage({ query: '?mute' }, async (page) => {
    let choosers = 0;
    page.on('filechooser', () => {
      choosers += 1; // left without a file: cancelled
    });
    await page.click('#play-replay');
    await waitFor(
      page,
      'the canvas focused',
      () => document.activeElement === document.getElementById('screen'),
    );
    await page.keyboard.press(' ');
    await screenIs(page, 'instructions');
    await page.keyboard.press('Enter');
    await screenIs(page, 'play');
    assert.equal(choosers, 1, 'the chooser opened once');
  }),
);

test('the list of best games holds the game while it is open', { skip }, () =>
  withPage({ query: '?mute' }, async (page) => {
    await startPlaying(page);
    await page.click('#best-button');
    await page.waitForSelector('#best:not([hidden])');
    const held = await page.evaluate(() => window.korvand.gameTime());
    const top = await page.evaluate(() => window.korvand.rows()[0]);
    // A second of the page's clock, the game's standing still.
    await waitFor(
      page,
      "a second of the page's clock",
      (t) => performance.now() > t + 1000,
      await page.evaluate(() => performance.now()),
    );
    assert.ok(
      (await page.evaluate(() => window.korvand.gameTime())) - held < 0.05,
      'the clock held',
    );
    assert.equal(await page.evaluate(() => window.korvand.rows()[0]), top);
    // A tap on the picture closes the list.
    await page.click('#screen');
    await page.waitForSelector('#best', { state: 'hidden' });
    await waitFor(
      page,
      'the top line to change',
      (shown) => window.korvand.rows()[0] !== shown,
      top,
    );
    // The keys are the game's again.
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
  }),
);

test('the sound switch is remembered across visits, and ?mute still silences', { skip }, () =>
  withPage({}, async (page) => {
    assert.equal(await page.textContent('#mute'), 'Sound on');
    await page.click('#mute');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true');
    await page.reload();
    await waitFor(page, 'the title again', () => window.korvand?.rows()[21].includes('P R E S S'));
    assert.equal(await page.textContent('#mute'), 'Sound off');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true');
    await page.click('#mute');
    await page.goto(`${page.url().split('?')[0]}?mute`);
    await waitFor(page, 'the muted title', () => window.korvand?.rows()[21].includes('P R E S S'));
    assert.equal(await page.textContent('#mute'), 'Sound off', 'the address wins');
    assert.equal(await page.isDisabled('#mute'), true);
    await page.goto(page.url().split('?')[0]);
    await waitFor(page, 'the title with sound', () =>
      window.korvand?.rows()[21].includes('P R E S S'),
    );
    assert.equal(await page.textContent('#mute'), 'Sound on', 'switched on, remembered on');
  }),
);

for (const { name, options, shown } of [
  { name: 'a keyboard', options: {}, shown: ['play-help'] },
  {
    name: 'a keyboard with ?alt-keys',
    options: { query: '?alt-keys' },
    shown: ['play-help', 'alt-keys-help'],
  },
  {
    name: 'a touch screen held upright',
    options: { touch: true, viewport: { width: 390, height: 844 } },
    shown: ['touch-help'],
  },
]) {
  test(`the help names the keys of ${name}`, { skip }, () =>
    withPage(options, async (page) => {
      const visible = await page.$$eval('#help span', (spans) =>
        spans.filter((span) => span.offsetParent !== null).map((span) => span.id),
      );
      assert.deepEqual(visible, shown);
    }),
  );
}

test(
  'the fullscreen button puts the game in fullscreen, where its keys still reach it',
  { skip },
  () =>
    withPage({ query: '?mute' }, async (page) => {
      await startPlaying(page);
      await page.click('#fullscreen');
      await waitFor(
        page,
        'the page in fullscreen, its button told',
        () => document.getElementById('fullscreen').getAttribute('aria-pressed') === 'true',
      );
      assert.equal(await page.evaluate(() => document.fullscreenElement?.tagName), 'HTML');
      assert.equal(await page.textContent('#fullscreen'), 'Leave fullscreen');
      assert.equal(
        await page.evaluate(() => document.activeElement.id),
        'screen',
        'the keys stay with the game',
      );
      await page.keyboard.press('F1');
      await screenIs(page, 'game-over');
      await page.click('#fullscreen');
      await waitFor(
        page,
        'the page out of fullscreen, its button told',
        () => document.getElementById('fullscreen').getAttribute('aria-pressed') === 'false',
      );
      assert.equal(await page.evaluate(() => document.fullscreenElement), null);
      assert.equal(await page.textContent('#fullscreen'), 'Fullscreen');
    }),
);

test('a screen reader hears the top line in play and the question at the end', { skip }, () =>
  withPage({ query: '?mute' }, async (page) => {
    await startPlaying(page);
    await waitFor(page, 'the top line spoken', () =>
      /^score 0 Time \d+$/.test(document.getElementById('status').textContent),
    );
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    await waitFor(page, 'the question spoken', () =>
      /^Your score was 0 try again\? \(Y\/N\)\?$/.test(
        document.getElementById('status').textContent,
      ),
    );
    assert.equal(await page.getAttribute('#status', 'aria-live'), 'polite');
  }),
);
