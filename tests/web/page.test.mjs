// The page in headless Chromium: what only the page shows. The game's rules
// are tested on the scripted host; here the picture, the keys, the touch
// controls, the sound and the page's own screens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  pageSuite,
  screenIs,
  rows,
  crosshairColumn,
  waitForCrosshair,
  startPlaying,
  score,
  playAgain,
  fundamentalHz,
  torpedoWouldHit,
  shownPixels,
  cellBox,
  pictureSettled,
  SIGHT_ROW,
  SIGHT,
  PATIENCE,
  waitFor,
  picturesStop,
} from './page_driver.mjs';

const { skip, withPage } = pageSuite();

test('the title, the instructions and the playfield, cell for cell', { skip }, () =>
  withPage({}, async (page) => {
    const title = await rows(page);
    assert.equal(title.length, 25);
    for (const row of title) assert.equal([...row].length, 80);
    // The 40-column title doubled: every glyph followed by its right half.
    assert.equal(title[0], '\u2591'.repeat(78) + '  ');
    assert.match(title[4], /K O R V A N D/);
    assert.equal(await page.evaluate(() => window.korvand.screen()), 'title');
    assert.equal(await page.title(), 'Kor-Vand');

    await page.keyboard.press('x');
    await screenIs(page, 'instructions');
    assert.match((await rows(page))[2], /Welcome to Kor-Vand \(Version 1\.0\)/);
    await page.keyboard.press('Enter');
    await screenIs(page, 'play');
    // Named with its first frame: the sight is there to aim with.
    assert.match((await rows(page))[SIGHT_ROW - 1], SIGHT);
    const top = await page.evaluate(() => [window.korvand.cell(1, 3), window.korvand.cell(1, 26)]);
    assert.deepEqual(top[0], { ch: 's', fg: 7, bg: 0, blink: false });
    assert.equal(top[1].fg, 15);
    const status = await page.textContent('[aria-live]');
    assert.match(status, /score 0 Time \d+/);
  }),
);

test('the game worker and the page itself draw the same pixels', { skip }, async () => {
  // Which thread draws: a canvas handed to a worker has no context of its own.
  const drawnInWorker = (page) =>
    page.evaluate(() => {
      try {
        document.getElementById('screen').getContext('2d');
        return false;
      } catch {
        return true;
      }
    });
  const pictures = [];
  for (const drawOnPage of [false, true]) {
    await withPage({ drawOnPage }, async (page) => {
      assert.equal(await drawnInWorker(page), !drawOnPage);
      const title = await page.locator('#screen').screenshot();
      // Above the prompt, where the cursor blinks.
      const top = await cellBox(page, 1, 1);
      const prompt = await cellBox(page, 21, 1);
      const clip = { x: top.x, y: top.y, width: 80 * top.width, height: prompt.y - top.y };
      const titleClip = await page.screenshot({ clip });
      await page.keyboard.press('x');
      await screenIs(page, 'instructions');
      // The worker's picture reaches the screen a little after its cells
      // reach the page: it is there once the screen has left the title and
      // shows the same twice running.
      let instructions = titleClip;
      for (const deadline = Date.now() + PATIENCE; ;) {
        const shot = await page.screenshot({ clip });
        if (!shot.equals(titleClip) && shot.equals(instructions)) break;
        assert.ok(Date.now() < deadline, 'the instructions drawn on the screen');
        instructions = shot;
      }
      pictures.push({ title, instructions });
    });
  }
  assert.ok(pictures[0].title.equals(pictures[1].title), 'the title');
  assert.ok(pictures[0].instructions.equals(pictures[1].instructions), 'the instructions');
  assert.ok(!pictures[0].title.equals(pictures[0].instructions), 'two different pictures');
});

test('Right, Left and Up move and stop the sight', { skip }, () =>
  withPage({}, async (page) => {
    await startPlaying(page);
    const start = await crosshairColumn(page);
    await page.keyboard.press('ArrowRight');
    await waitForCrosshair(page, `column > ${start + 2}`);
    await page.keyboard.press('ArrowLeft');
    const turned = await crosshairColumn(page);
    await waitForCrosshair(page, `column < ${turned - 2}`);
    await page.keyboard.press('ArrowUp');
    // Stopped: the same column over several frames.
    await waitFor(
      page,
      'the sight standing still',
      ({ row }) => {
        const column = window.korvand.rows()[row - 1].search(/\u258c.\u2590/);
        const seen = (window.stillSince ??= { column, frames: 0 });
        if (seen.column !== column) Object.assign(seen, { column, frames: 0 });
        return ++seen.frames > 5;
      },
      { row: SIGHT_ROW },
      { polling: 100 },
    );
  }),
);

test('F10 fires: the torpedo climbs, the 50 Hz tone is queued and heard', { skip }, () =>
  withPage({}, async (page) => {
    await startPlaying(page);
    const column = await crosshairColumn(page);
    await page.keyboard.press('F10');
    const torpedoRow = (column_) =>
      page.evaluate(
        (c) => window.korvand.rows().findIndex((row) => row[c - 1] === '\u2551') + 1,
        column_,
      );
    await waitFor(
      page,
      `a torpedo in column ${column}`,
      (c) => window.korvand.rows().some((row) => row[c - 1] === '\u2551'),
      column,
    );
    const first = await torpedoRow(column);
    await waitFor(
      page,
      `the torpedo above row ${first}`,
      ({ c, first }) => {
        const row = window.korvand.rows().findIndex((text) => text[c - 1] === '\u2551') + 1;
        return row > 0 && row < first;
      },
      { c: column, first },
    );
    const launch = (await page.evaluate(() => window.korvand.tones())).find((t) => t.hz === 50);
    assert.ok(launch, 'the launch tone reached the audio path');
    assert.ok(launch.ms > 0);
    // The worklet's own output: the fundamental of the samples while it sounds.
    await waitFor(
      page,
      "the launch tone's end",
      (end) => window.korvand.gameTime() > end + 0.1,
      launch.at + launch.ms / 1000,
    );
    const tap = await page.evaluate(async () => {
      const { sampleRate, samples, onsets, end } = await window.korvand.audioTap();
      return { sampleRate, samples: Array.from(samples), onsets, end };
    });
    const onset = tap.onsets.find((at) => Math.abs(at - launch.at) < 0.1);
    assert.ok(onset !== undefined, `a tone began to sound near ${launch.at}: ${tap.onsets}`);
    const from = Math.round(tap.samples.length - (tap.end - onset) * tap.sampleRate);
    assert.ok(from >= 0, `the tap still holds the tone's start (${tap.end - onset} s ago)`);
    // It sounds from its first sample, a little after its start in the
    // schedule, to its end there; the quiet just past the end hovers about
    // zero and would count as crossings.
    const soundingSeconds = launch.at + launch.ms / 1000 - onset;
    assert.ok(soundingSeconds > 0.3, `it sounded ${soundingSeconds} s`);
    const sounding = tap.samples.slice(from, from + Math.round(soundingSeconds * tap.sampleRate));
    const hz = fundamentalHz(sounding, tap.sampleRate);
    assert.ok(Math.abs(hz - 50) < 0.5, `heard ${hz} Hz`);
  }),
);

test('a torpedo aimed at a ship read from the screen scores', { skip }, () =>
  withPage({}, async (page) => {
    await startPlaying(page);
    const aim = await crosshairColumn(page);
    await page.evaluate(`window.torpedoWouldHit = ${torpedoWouldHit}`);
    const playing = () => page.evaluate(() => window.korvand.screen() === 'play');
    // A miss leaves the rest of the game for more shots.
    while ((await score(page)) === 0 && (await playing())) {
      await waitFor(
        page,
        `a ship a torpedo from column ${aim} would meet, or the game's end`,
        (column) => window.korvand.screen() !== 'play' || window.torpedoWouldHit(column),
        aim,
        { polling: 10 },
      );
      if (!(await playing())) break;
      await page.keyboard.press('F10');
      await waitFor(
        page,
        "the sight armed again, a score or the game's end",
        (column) =>
          window.korvand.screen() !== 'play' ||
          window.korvand.rows()[22][column - 1] === '\u256c' ||
          /score\s+[1-9]/.test(window.korvand.rows()[0]),
        aim,
      );
    }
    assert.ok((await score(page)) > 0, 'a hit scored');
  }),
);

test('F1 ends the game; "y" plays again and "n" ends the program', { skip }, () =>
  withPage({}, async (page) => {
    await startPlaying(page);
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    assert.match((await rows(page))[0], /Your score was\s+0/);
    await playAgain(page);
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    await page.keyboard.type('n');
    await page.keyboard.press('Enter');
    await screenIs(page, 'ended');
    assert.equal(await page.isVisible('#play-again'), true);
    assert.match(await page.textContent('#notice-text'), /ended/);
    await page.click('#play-again');
    await waitFor(
      page,
      'a fresh title',
      () => window.korvand.screen() === 'title' && window.korvand.rows()[21].includes('P R E S S'),
    );
  }),
);

test('the clock blinks from 10 on', { skip }, () =>
  withPage({ query: '?fps=50' }, async (page) => {
    await startPlaying(page);
    await waitFor(page, 'the clock at 9', () => /Time\s+9\b/.test(window.korvand.rows()[0]));
    const clock = await page.evaluate(() => {
      const col = window.korvand.rows()[0].search(/\d+\s*$/) + 1;
      return { col, cell: window.korvand.cell(1, col) };
    });
    assert.equal(clock.cell.blink, true);
    assert.equal(clock.cell.fg, 11);
    // Drawn blinking: the cell's pixels come and go on the screen.
    const box = await cellBox(page, 1, clock.col);
    const lit = async () => {
      const { data } = await shownPixels(page, box);
      for (let i = 0; i < data.length; i += 4) if (data[i + 1] > 0) return true;
      return false;
    };
    const seen = new Set();
    for (const deadline = Date.now() + PATIENCE; seen.size < 2 && Date.now() < deadline;)
      seen.add(await lit());
    assert.deepEqual([...seen].sort(), [false, true], "the clock's cell both lit and dark");
  }),
);

test("F1 and F10 are the game's, not the browser's", { skip }, () =>
  withPage({}, async (page) => {
    await page.evaluate(() => {
      window.unrefused = [];
      window.addEventListener('keydown', (event) => {
        if (!event.defaultPrevented) window.unrefused.push(event.key);
      });
    });
    await startPlaying(page);
    const url = page.url();
    await page.keyboard.press('F10');
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    assert.deepEqual(await page.evaluate(() => window.unrefused), []);
    assert.equal(page.url(), url);
    assert.equal(page.context().pages().length, 1);
  }),
);

test('touch controls steer and fire', { skip }, () =>
  withPage({ touch: true, viewport: { width: 844, height: 390 } }, async (page) => {
    assert.equal(await page.isVisible('#touch'), true);
    await page.tap('#screen');
    await screenIs(page, 'instructions');
    await page.tap('#touch [data-key="Enter"]');
    await screenIs(page, 'play');
    const start = await crosshairColumn(page);
    await page.tap('#touch [data-key="ArrowRight"]');
    await waitForCrosshair(page, `column > ${start + 2}`);
    await page.tap('#touch [data-key="ArrowUp"]');
    const column = await crosshairColumn(page);
    await page.tap('#touch [data-key="F10"]');
    await waitFor(
      page,
      `a torpedo in column ${column}`,
      (c) => window.korvand.rows().some((row) => row[c - 1] === '\u2551'),
      column,
    );
    assert.ok((await page.evaluate(() => window.korvand.tones())).some((t) => t.hz === 50));
  }),
);

test('a hidden tab holds the game and resumes without a burst of frames', { skip }, () =>
  withPage({ query: '?mute&fps=10' }, async (page) => {
    await startPlaying(page);
    await waitFor(page, 'six pictures', () => window.korvand.shows().length > 5);
    // Headless Chromium never hides its tab: the page is told so as a browser tells it.
    const setHidden = (hidden) =>
      page.evaluate((value) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
        document.dispatchEvent(new Event('visibilitychange'));
        return performance.now();
      }, hidden);
    const state = () =>
      page.evaluate(() => ({
        clock: window.korvand.gameTime(),
        frames: window.korvand.shows().length,
        top: window.korvand.rows()[0],
        at: performance.now(),
      }));
    await setHidden(true);
    await picturesStop(page, 'the tab hidden');
    const held = await state();
    await page.waitForTimeout(1500);
    const later = await state();
    assert.equal(later.frames, held.frames, 'no frames while hidden');
    assert.ok(later.clock - held.clock < 0.01, `the clock held: ${held.clock} then ${later.clock}`);
    assert.equal(later.top, held.top);
    const returned = await setHidden(false);
    await waitFor(
      page,
      'ten pictures after the return',
      (frames) => window.korvand.shows().length >= frames + 10,
      held.frames,
    );
    const resumed = await page.evaluate(
      (frames) => window.korvand.shows().slice(frames),
      held.frames,
    );
    // At 10 frames a second ten pictures take about a second: the hidden
    // time made up would bring its fifteen frames and more in a rush. A
    // late frame on a loaded machine is made up too, so the bound is half.
    const span = resumed[9] - resumed[0];
    assert.ok(span > 450, `nine gaps after the return took ${span} ms: ${resumed}`);
    // The clock went on from where it stood, by the time since the return.
    const now = await state();
    const ran = now.clock - later.clock;
    assert.ok(ran < (now.at - returned) / 1000 + 0.1, `the clock ran ${ran} s since the return`);
  }),
);

test('a resize rescales the picture, crisp and centred', { skip }, () =>
  withPage({}, async (page) => {
    const measure = () =>
      page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        const stage = document.getElementById('stage').getBoundingClientRect();
        return {
          width: canvas.width,
          height: canvas.height,
          cssWidth: box.width,
          left: box.left - stage.left,
          right: stage.right - box.right,
        };
      });
    const large = await measure();
    await page.setViewportSize({ width: 700, height: 500 });
    await waitFor(
      page,
      'a smaller canvas',
      (width) => document.getElementById('screen').width < width,
      large.width,
    );
    await pictureSettled(page);
    const small = await measure();
    for (const size of [large, small]) {
      assert.equal(size.width % 80, 0);
      assert.equal(size.height % 25, 0);
      assert.equal(size.height / 25, 2 * (size.width / 80));
      assert.ok(Math.abs(size.left - size.right) <= 1, 'centred');
    }
    assert.ok(small.cssWidth < large.cssWidth);
  }),
);
