// A gamepad on the page in headless Chromium: a pad of the standard mapping
// made in the page by the test plays a game from the title to the program's
// end, each button one key however long it is held; while it is there the
// touch buttons give way and the help names its buttons.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { KEY_BYTES } from '../../hosts/web/page/keys.js';
import {
  SIGHT_ROW,
  crosshairColumn,
  pageSuite,
  screenIs,
  waitFor,
  waitForCrosshair,
} from './page_driver.mjs';

const { skip, withPage } = pageSuite();

// Before the page's own scripts: navigator.getGamepads gives the test's pad,
// once connected, as fresh objects at each call, as Chromium does, and
// counts the calls so the test knows when the page has looked again.
function fakeGamepad() {
  const held = { buttons: new Array(17).fill(false), axes: [0, 0, 0, 0], connected: false };
  window.testPad = held;
  window.padPolls = 0;
  navigator.getGamepads = () => {
    window.padPolls += 1;
    if (!held.connected) return [null, null, null, null];
    const pad = {
      id: 'Test pad (STANDARD GAMEPAD)',
      index: 0,
      connected: true,
      mapping: 'standard',
      timestamp: performance.now(),
      axes: [...held.axes],
      buttons: held.buttons.map((pressed) => ({
        pressed,
        touched: pressed,
        value: pressed ? 1 : 0,
      })),
    };
    return [pad, null, null, null];
  };
}

const GAMEPAD = { script: fakeGamepad };

function connect(page, connected) {
  return page.evaluate((connected) => {
    window.testPad.connected = connected;
    window.dispatchEvent(new Event(connected ? 'gamepadconnected' : 'gamepaddisconnected'));
  }, connected);
}

// Sets the pad's buttons (by number) and stick, then waits until the page
// has polled it twice: it has seen the change.
async function hold(page, { buttons = [], axes = [0, 0] } = {}) {
  const polls = await page.evaluate(
    ({ buttons, axes }) => {
      window.testPad.buttons = window.testPad.buttons.map((_, i) => buttons.includes(i));
      window.testPad.axes = [...axes, 0, 0];
      return window.padPolls;
    },
    { buttons, axes },
  );
  await waitFor(page, 'the page polling the pad', (since) => window.padPolls >= since + 2, polls);
}

// A button pressed for a few of the page's polls, then released and seen released.
async function tap(page, button) {
  await hold(page, { buttons: [button] });
  await hold(page, { buttons: [button] });
  await hold(page);
}

// Stopped: the same column over several of the page's looks, at least a
// frame of the game apart.
async function sightStandsStill(page, what) {
  await waitFor(
    page,
    `the sight standing still (${what})`,
    ({ row }) => {
      const column = window.korvand.rows()[row - 1].search(/\u258c.\u2590/);
      const seen = (window.stillSince ??= { column, looks: 0 });
      if (seen.column !== column) Object.assign(seen, { column, looks: 0 });
      return ++seen.looks > 5;
    },
    { row: SIGHT_ROW },
    { polling: 100 },
  );
  await page.evaluate(() => delete window.stillSince);
}

const keysSent = (page) => page.evaluate(() => window.korvand.keys());

// Waits until the keys the page handed the game since `before` are `keys`
// (named as keys.js names them).
async function keysAre(page, before, keys, what) {
  const wanted = [...before, ...keys.map((key) => KEY_BYTES[key] ?? key)];
  await waitFor(
    page,
    `the keys ${JSON.stringify(keys)} handed to the game (${what})`,
    (wanted) => JSON.stringify(window.korvand.keys()) === JSON.stringify(wanted),
    wanted,
  );
}

const BOTTOM = 0;
const RIGHT = 1;
const LEFT = 2;
const TOP = 3;
const START = 9;
const PAD_LEFT = 14;
const PAD_RIGHT = 15;

test('a gamepad plays a game to the end, a held button one press', { skip }, () =>
  withPage({ query: '?mute', init: GAMEPAD }, async (page) => {
    await connect(page, true);
    await tap(page, START);
    await screenIs(page, 'instructions');
    await tap(page, START);
    await screenIs(page, 'play');
    let before = await keysSent(page);
    assert.deepEqual(before, [KEY_BYTES.Enter, KEY_BYTES.Enter]);

    // The d-pad and the stick steer, the left button and up stop the sight.
    for (const { name, held, key, moves } of [
      { name: "the d-pad's right", held: { buttons: [PAD_RIGHT] }, key: 'ArrowRight', moves: 1 },
      { name: 'the left button', held: { buttons: [LEFT] }, key: 'ArrowUp', moves: 0 },
      { name: 'the stick leaning left', held: { axes: [-1, 0] }, key: 'ArrowLeft', moves: -1 },
      { name: 'the stick pushed up', held: { axes: [0, -1] }, key: 'ArrowUp', moves: 0 },
      { name: "the d-pad's left", held: { buttons: [PAD_LEFT] }, key: 'ArrowLeft', moves: -1 },
      { name: 'the left button again', held: { buttons: [LEFT] }, key: 'ArrowUp', moves: 0 },
      { name: 'the stick leaning right', held: { axes: [0.8, 0.3] }, key: 'ArrowRight', moves: 1 },
      { name: "the d-pad's up", held: { buttons: [12] }, key: 'ArrowUp', moves: 0 },
    ]) {
      await hold(page, held);
      await hold(page, held);
      await hold(page);
      await keysAre(page, before, [key], name);
      before = await keysSent(page);
      if (moves === 0) {
        await sightStandsStill(page, name);
      } else {
        // Each steer starts from a standing sight, far from the edges, where
        // it would wait; the edge is allowed all the same.
        const from = await crosshairColumn(page);
        await waitForCrosshair(
          page,
          moves < 0 ? `column < ${from} || column <= 8` : `column > ${from} || column >= 72`,
        );
      }
    }

    // The bottom button fires, once however long it is held.
    const aim = await crosshairColumn(page);
    await hold(page, { buttons: [BOTTOM] });
    await waitFor(
      page,
      `a torpedo in column ${aim}`,
      (c) => window.korvand.rows().some((row) => row[c - 1] === '\u2551'),
      aim,
    );
    for (let i = 0; i < 5; ++i) await hold(page, { buttons: [BOTTOM] });
    await hold(page);
    await keysAre(page, before, ['F10'], 'fire held');
    await tap(page, BOTTOM);
    await keysAre(page, before, ['F10', 'F10'], 'fire released and pressed again');
    before = await keysSent(page);

    // The top button answers yes, Start goes on; a second game, then the right one says no.
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    before = await keysSent(page);
    await tap(page, TOP);
    await tap(page, START);
    await keysAre(page, before, ['y', 'Enter'], 'yes at the question');
    await screenIs(page, 'instructions');
    await tap(page, START);
    await screenIs(page, 'play');
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    before = await keysSent(page);
    await tap(page, RIGHT);
    await tap(page, START);
    await keysAre(page, before, ['n', 'Enter'], 'no at the question');
    await screenIs(page, 'ended');
    // Start on the program's end plays again, as the page's button does.
    await tap(page, START);
    await waitFor(page, 'a fresh title', () => window.korvand.screen() === 'title');
  }),
);

test('while a gamepad is in use the touch buttons give way and the help names it', { skip }, () =>
  withPage(
    { touch: true, viewport: { width: 844, height: 390 }, query: '?mute', init: GAMEPAD },
    async (page) => {
      const shownHelp = () =>
        page.$$eval('#help span', (spans) =>
          spans.filter((span) => !span.hidden).map((span) => span.id),
        );
      assert.deepEqual(await shownHelp(), ['touch-help']);
      await page.tap('#screen');
      await page.tap('#touch [data-key="Enter"]');
      await screenIs(page, 'play');
      assert.equal(await page.isVisible('#touch [data-key="F10"]'), true);
      await connect(page, true);
      await waitFor(
        page,
        'the touch buttons hidden',
        () => document.getElementById('touch').hidden,
      );
      assert.deepEqual(await shownHelp(), ['gamepad-help']);
      assert.match(
        await page.textContent('#gamepad-help'),
        /A \(bottom\) fires.*Start is Enter.*Y \(top\) is yes and B \(right\) no/,
      );
      await connect(page, false);
      await waitFor(page, 'the touch buttons back', () => !document.getElementById('touch').hidden);
      assert.deepEqual(await shownHelp(), ['touch-help']);
      assert.equal(await page.isVisible('#touch [data-key="F10"]'), true);
    },
  ),
);

test("on a desktop the gamepad's help stands for the keyboard's while it is there", { skip }, () =>
  withPage({ query: '?mute&alt-keys', init: GAMEPAD }, async (page) => {
    const visible = () =>
      page.$$eval('#help span', (spans) =>
        spans.filter((span) => span.offsetParent !== null).map((span) => span.id),
      );
    assert.deepEqual(await visible(), ['play-help', 'alt-keys-help']);
    await connect(page, true);
    await waitFor(
      page,
      "the gamepad's help",
      () => !document.getElementById('gamepad-help').hidden,
    );
    assert.deepEqual(await visible(), ['gamepad-help']);
    await connect(page, false);
    await waitFor(page, "the keyboard's help", () => !document.getElementById('play-help').hidden);
    assert.deepEqual(await visible(), ['play-help', 'alt-keys-help']);
  }),
);
