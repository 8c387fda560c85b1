// One page of the site in its own browser context, and what the tests read
// from it through window.korvand.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launchBrowser, siteBuilt, siteDir } from './site_server.mjs';

export const SIGHT_ROW = 23;
// The sight's middle: the crosshair while armed, a gap while a torpedo flies.
export const SIGHT = /\u258c.\u2590/;

// How long any wait of the suite waits for its state: ample on a loaded
// 2-core machine, where a state comes late but comes.
export const PATIENCE = 60000;

// Waits until `state` (run in the page at each poll, given `arg`) holds;
// on a timeout the error names `what` was waited for.
export async function waitFor(page, what, state, arg, { polling, timeout = PATIENCE } = {}) {
  try {
    return await page.waitForFunction(state, arg, polling ? { polling, timeout } : { timeout });
  } catch (error) {
    throw new Error(`waited ${timeout / 1000} s for ${what}: ${error.message}`);
  }
}

// As waitFor, for a state only a promise tells (the page's caches, its
// service worker): `state` is run anew every 100 ms until it resolves truthy.
export async function waitForAnswer(page, what, state, arg, { timeout = PATIENCE } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    const answer = await page.evaluate(state, arg);
    if (answer) return answer;
    if (Date.now() >= until) throw new Error(`waited ${timeout / 1000} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Waits until the page has had no new picture for `quietMillis`: whatever
// was on its way has arrived. For the states the page cannot tell, such as
// a held game clock.
export function picturesStop(page, what, quietMillis = 1000) {
  return waitFor(
    page,
    `no new picture for ${quietMillis} ms (${what})`,
    (quiet) => {
      const count = window.korvand.shows().length;
      const now = performance.now();
      const seen = window.lastPictureCount;
      if (!seen || seen.count !== count) {
        window.lastPictureCount = { count, since: now };
        return false;
      }
      if (now - seen.since < quiet) return false;
      delete window.lastPictureCount;
      return true;
    },
    quietMillis,
    { polling: 50 },
  );
}

// Before the page's own scripts: every message of the game worker counted
// by its type once the page has handled it, so that a test can wait for
// what the page cannot show (a game offered to the hall of fame).
function countWorkerMessages() {
  const RealWorker = window.Worker;
  window.workerSaid = {};
  window.Worker = class extends RealWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', ({ data }) =>
        setTimeout(() => {
          window.workerSaid[data.type] = (window.workerSaid[data.type] ?? 0) + 1;
        }),
      );
    }
  };
}

export const workerSaid = (page, type, count, what) =>
  waitFor(page, what, ({ type, count }) => (window.workerSaid[type] ?? 0) >= count, {
    type,
    count,
  });

// `drawOnPage` takes away the browser's way of handing a canvas to a worker,
// as an older browser lacks it, so the page draws on its own thread; `init`
// ({ script, arg }) runs in the page before its own scripts; `probe` adds the
// timing probes to window.korvand (?probe); `scale` is the device pixel ratio;
// `watch(context)` is called before the page opens (to see its requests).
export async function openPage(
  browser,
  url,
  {
    query = '',
    touch = false,
    viewport,
    scale = 1,
    drawOnPage = false,
    init,
    probe = true,
    watch,
  } = {},
) {
  const context = await browser.newContext({
    hasTouch: touch,
    isMobile: touch,
    viewport: viewport ?? { width: 1280, height: 720 },
    deviceScaleFactor: scale,
  });
  context.setDefaultTimeout(PATIENCE);
  await context.addInitScript(countWorkerMessages);
  if (drawOnPage) {
    await context.addInitScript(() => {
      delete HTMLCanvasElement.prototype.transferControlToOffscreen;
    });
  }
  if (init) await context.addInitScript(init.script, init.arg);
  watch?.(context);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const probed = probe ? `${query}${query ? '&' : '?'}probe` : query;
  await page.goto(url + probed);
  await waitFor(
    page,
    'the title\'s "P R E S S" line',
    () => window.korvand && window.korvand.rows()[21].includes('P R E S S'),
  );
  await pictureSettled(page);
  return { context, page, errors };
}

// For one test file: the site served and Chromium started before its tests
// and closed after them. `skip` says why they cannot run; `withPage` opens a
// fresh page for one test and checks that the page threw nothing.
export function pageSuite() {
  const skip = siteBuilt ? false : `the site is not built in ${siteDir} (make web)`;
  let site;
  let browser;
  before(async () => {
    if (skip) return;
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });
  async function withPage(options, body) {
    const opened = await openPage(browser, site.url, options);
    try {
      await body(opened.page);
      assert.deepEqual(opened.errors, []);
    } finally {
      await opened.context.close();
    }
  }
  return { skip, withPage };
}

// Waits until the canvas shows a picture of the size the page laid out: the
// game worker's frames reach the page a little after its pictures' cells.
export const pictureSettled = (page) =>
  waitFor(page, 'a picture of the laid-out size', () => {
    const canvas = document.getElementById('screen');
    return canvas.width === Math.round(parseFloat(canvas.style.width) * devicePixelRatio);
  });

export const screenIs = (page, name) =>
  waitFor(page, `the ${name} screen`, (wanted) => window.korvand.screen() === wanted, name);

export const rows = (page) => page.evaluate(() => window.korvand.rows());

// The column (1-based) the torpedo leaves from: the gap in the sight.
export async function crosshairColumn(page) {
  const row = (await rows(page))[SIGHT_ROW - 1];
  const at = row.search(SIGHT);
  assert.ok(at >= 0, `the sight is on row ${SIGHT_ROW}: ${JSON.stringify(row)}`);
  return at + 2;
}

export async function waitForCrosshair(page, test) {
  await waitFor(
    page,
    `the crosshair's column where ${test}`,
    ({ row, test }) => {
      const text = window.korvand.rows()[row - 1];
      return new Function('column', `return ${test}`)(text.search(/\u258c.\u2590/) + 2);
    },
    { row: SIGHT_ROW, test },
  );
}

// "y" at the game-over question, then Enter past the instructions.
export async function playAgain(page) {
  await page.keyboard.type('y');
  await page.keyboard.press('Enter');
  await screenIs(page, 'instructions');
  await page.keyboard.press('Enter');
  await screenIs(page, 'play');
}

export async function startPlaying(page) {
  await page.keyboard.press('a');
  await screenIs(page, 'instructions');
  await page.keyboard.press('Enter');
  await screenIs(page, 'play');
}

// A game ended by F1 at once: its score is 0; `shots` F10 presses first.
export async function playToGameOver(page, shots = 0) {
  await startPlaying(page);
  for (let i = 0; i < shots; ++i) {
    await page.keyboard.press('F10');
    await page.waitForTimeout(400);
  }
  await page.keyboard.press('F1');
  await screenIs(page, 'game-over');
  return Number(/Your score was\s+(\d+)/.exec((await rows(page))[0])[1]);
}

// In the page, at each poll: true when a torpedo fired now from `aim` meets
// the ship on the lanes. Fired, it climbs two rows a frame from row 22, so
// it reaches lane L after (22 - L) / 2 frames, while the ship moves on by
// its speed each frame. A tanker's text does not tell its heading: two
// readings of it do.
export function torpedoWouldHit(aim) {
  const FORMS = [
    ['<Pt', -1, 3],
    ['Pt>', 1, 3],
    ['<Sub+', -1, 2],
    ['+Sub>', 1, 2],
    ['\\Tanker/', 0, 1],
  ];
  const all = window.korvand.rows();
  if (all[22][aim - 1] !== '\u256c') return false; // the sight is not armed
  let ship = null;
  for (const lane of [4, 6, 8, 10]) {
    for (const [text, heading, speed] of FORMS) {
      const at = all[lane - 1].indexOf(text);
      if (at >= 0 && ship === null)
        ship = { lane, first: at + 1, length: text.length, heading, speed };
    }
  }
  const last = window.lastShipSeen;
  window.lastShipSeen = ship;
  if (ship === null) return false;
  if (ship.heading === 0) {
    if (!last || last.lane !== ship.lane || last.first === ship.first) return false;
    ship.heading = ship.first < last.first ? -1 : 1;
  }
  const frames = (22 - ship.lane) / 2;
  const first = ship.first + ship.heading * ship.speed * frames;
  return first >= 3 && first <= 70 && first <= aim && aim < first + ship.length;
}

// The score on the top line.
export async function score(page) {
  const match = /score\s+(\d+)/.exec((await rows(page))[0]);
  return match ? Number(match[1]) : NaN;
}

// The fundamental of the tap's sounding samples, by zero crossings.
export function fundamentalHz(samples, sampleRate) {
  let first = -1;
  let last = -1;
  let crossings = 0;
  for (let i = 1; i < samples.length; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (first < 0) first = i;
      else {
        last = i;
        ++crossings;
      }
    }
  }
  return crossings > 0 ? (crossings * sampleRate) / (last - first) : 0;
}

// The pixels the page shows in `clip` (CSS pixels), read from a screenshot,
// so they are what reached the screen whichever thread drew the canvas: an
// array of RGBA bytes, row after row, `width` pixels a row.
export async function shownPixels(page, clip) {
  const png = await page.screenshot({ clip });
  return page.evaluate(async (base64) => {
    const blob = await (await fetch(`data:image/png;base64,${base64}`)).blob();
    const image = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return {
      width: image.width,
      data: Array.from(context.getImageData(0, 0, image.width, image.height).data),
    };
  }, png.toString('base64'));
}

// The box of the cell at `row`, `col` (1-based) on the page, in CSS pixels.
export const cellBox = (page, row, col) =>
  page.evaluate(
    ({ row, col }) => {
      const box = document.getElementById('screen').getBoundingClientRect();
      const width = box.width / 80;
      const height = box.height / 25;
      return { x: box.left + (col - 1) * width, y: box.top + (row - 1) * height, width, height };
    },
    { row, col },
  );
