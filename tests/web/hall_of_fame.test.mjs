// The page's hall of fame in headless Chromium: each game played to its end
// kept in IndexedDB with its replay, which the terminal program checks as
// recorded; the list of best games and its downloads; tables an earlier
// page kept in local storage; replay files dropped or chosen, shown at
// their own pace, and files that are none.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  pageSuite,
  playToGameOver,
  screenIs,
  rows,
  startPlaying,
  waitFor,
  picturesStop,
} from './page_driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const gamesDir = join(here, '..', 'games');
const binary = process.env.KORVAND_BINARY ?? join(here, '..', '..', 'build', 'korvand');
const noBinary = existsSync(binary)
  ? false
  : `there is no native korvand at ${binary} (KORVAND_BINARY names it)`;
const { skip, withPage: withOpenedPage } = pageSuite();

// Before the page's own scripts: a value an earlier page kept in local storage.
function seedPage(seed) {
  localStorage.setItem(seed.key, seed.value);
}

// Muted unless asked; `seed` goes into local storage before the page starts.
function withPage({ query = '?mute', seed } = {}, body) {
  return withOpenedPage({ query, init: seed && { script: seedPage, arg: seed } }, body);
}

const scores = (page) => page.evaluate(() => window.korvand.scores());
// Waits until the hall of fame has dealt with `count` ended games, kept or not.
const settled = (page, count, what) =>
  waitFor(page, what, (n) => window.korvand.offersSettled() >= n, count);

function runNative(args) {
  return new Promise((resolve) => {
    execFile(binary, args, (error, stdout, stderr) =>
      resolve({ status: error ? error.code : 0, stdout, stderr }),
    );
  });
}

async function withTempFile(name, text, body) {
  const dir = await mkdtemp(join(tmpdir(), 'korvand-web-'));
  try {
    const file = join(dir, name);
    await writeFile(file, text);
    return await body(file);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

test(
  'a game played to its end is kept, and the terminal program checks its replay',
  { skip },
  (t) =>
    withPage({ query: '?mute&fps=20' }, async (page) => {
      const shown = await playToGameOver(page, 3);
      await settled(page, 1, 'the game kept');
      const [kept] = await scores(page);
      assert.deepEqual(Object.keys(kept), ['score', 'ended_at', 'frames', 'options', 'replay']);
      assert.equal(kept.score, shown);
      assert.equal(kept.options, '--fps 20');
      assert.match(kept.ended_at, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
      assert.ok(kept.frames > 20, `${kept.frames} frames`);
      const replay = await page.evaluate(() => window.korvand.replay(1));
      assert.match(replay, /^korvand-replay 2\ngame\noptions fps 20 alt-keys off\n/);
      assert.match(replay, new RegExp(`\\nscore ${shown}\\nend [0-9a-f]{16}\\n$`));
      assert.equal(await page.evaluate(() => window.korvand.replay(2)), null);

      if (noBinary) {
        t.diagnostic(`the native check is skipped: ${noBinary}`);
        return;
      }
      const checked = await withTempFile('browser.replay', replay, (file) =>
        runNative(['--replay', file, '--check']),
      );
      assert.equal(checked.status, 0, checked.stdout + checked.stderr);
      assert.equal(
        checked.stdout,
        `game 1: score ${shown} in ${kept.frames} frames: as recorded\n`,
      );
    }),
);

test('the best games are listed by a button, each replay downloaded as a file', { skip }, () =>
  withPage({}, async (page) => {
    assert.equal(await page.isVisible('#best'), false);
    await page.click('#best-button');
    assert.match(await page.textContent('#best'), /No game has been kept yet/);
    await page.click('#best-button');
    assert.equal(await page.isVisible('#best'), false);
    await page.focus('#screen');
    await playToGameOver(page);
    await settled(page, 1, 'the game kept');
    // By keyboard: the button, then the list's first link; Escape closes it.
    await page.focus('#best-button');
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('#best-button', 'aria-expanded'), 'true');
    const [kept] = await scores(page);
    const cells = await page.$$eval('#best tbody tr', (trs) =>
      trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)),
    );
    assert.deepEqual(cells, [
      ['1', '0', kept.ended_at, String(kept.frames), '', 'Download', 'Share'],
    ]);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Download');
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.keyboard.press('Enter'),
    ]);
    assert.match(download.suggestedFilename(), /^korvand-\d{14}-0\.replay$/);
    const text = await readFile(await download.path(), 'utf8');
    assert.equal(text, await page.evaluate(() => window.korvand.replay(1)));
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#best'), false);
    // The game still has the keyboard: the question answered, another game.
    await page.keyboard.type('y');
    await page.keyboard.press('Enter');
    await screenIs(page, 'instructions');
  }),
);

// Ten kept games, scores from the highest: each seeded table, then one game
// scoring 0 offered to it.
const kept = (score, i) => ({
  score,
  ended: `2026-01-0${(i % 9) + 1} 10:00:00`,
  frames: 100 + i,
  options: '',
  replay: `seeded ${i}`,
});
const table = (games) => JSON.stringify({ format: 'korvand scores', version: 1, games });

for (const { name, seeded, ranks, told } of [
  {
    name: 'a tie at the tenth place goes to the earlier game',
    seeded: table([...Array(9).fill(500), 0].map(kept)),
    ranks: Array.from({ length: 10 }, (_, i) => `seeded ${i}`),
  },
  {
    name: 'a tie within the ten goes after the earlier game',
    seeded: table([500, 0, 0].map(kept)),
    ranks: ['seeded 0', 'seeded 1', 'seeded 2', 'new'],
  },
  {
    name: 'a damaged value is set aside and a new table begun',
    seeded: '{"format": "korvand scores", "version": 1, "games": [{"score": "lots"}]}',
    ranks: ['new'],
    told: /damaged \(its games are damaged\); they are kept as korvand\.scores\.damaged-/,
  },
  {
    name: 'a value that is no JSON is set aside',
    seeded: 'korvand!',
    ranks: ['new'],
    told: /damaged \(not a table of scores\)/,
  },
  {
    name: 'a table of a newer version is set aside',
    seeded: '{"format": "korvand scores", "version": 2, "games": []}',
    ranks: ['new'],
    told: /newer version/,
  },
]) {
  test(`the hall of fame: ${name}`, { skip }, () =>
    withPage({ seed: { key: 'korvand.scores', value: seeded } }, async (page) => {
      await playToGameOver(page);
      // Offered as soon as the question waits for its answer.
      await settled(page, 1, 'the game offered to the hall of fame');
      const games = await scores(page);
      assert.deepEqual(
        games.map((game) => (game.replay.startsWith('seeded') ? game.replay : 'new')),
        ranks,
      );
      // Moved in the shared form, and out of local storage.
      assert.ok(games.every((game) => typeof game.ended_at === 'string' && !('ended' in game)));
      assert.equal(await page.evaluate(() => localStorage.getItem('korvand.scores')), null);
      if (told) {
        assert.match(await page.textContent('#message'), told);
        const aside = await page.evaluate(() =>
          Object.keys(localStorage)
            .filter((key) => key.startsWith('korvand.scores.damaged-'))
            .map((key) => localStorage.getItem(key)),
        );
        assert.deepEqual(aside, [seeded]);
      } else {
        assert.equal(await page.isVisible('#message'), false);
      }
    }),
  );
}

// Hands `text` to the page as a file named `name` dropped on the canvas.
async function dropFile(page, name, text) {
  const transfer = await page.evaluateHandle(
    ({ name, text }) => {
      const data = new DataTransfer();
      data.items.add(new File([text], name, { type: 'text/plain' }));
      return data;
    },
    { name, text },
  );
  await page.dispatchEvent('#screen', 'dragover', { dataTransfer: transfer });
  await page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
}

test('a dropped replay plays back at its own pace to its recorded score', { skip }, (t) =>
  withPage({ query: '' }, async (page) => {
    const text = await readFile(join(gamesDir, 'f1_in_explosion.replay'), 'utf8');
    const recorded = Number(/\nscore (\d+)\n/.exec(text)[1]);
    if (noBinary) {
      t.diagnostic(`the native check of the recorded score is skipped: ${noBinary}`);
    } else {
      const checked = await runNative([
        '--replay',
        join(gamesDir, 'f1_in_explosion.replay'),
        '--check',
      ]);
      assert.match(
        checked.stdout,
        new RegExp(`^game 1: score ${recorded} in \\d+ frames: as recorded`),
      );
    }
    const frames = text.split('\n').filter((line) => line.startsWith('frame ')).length;
    await dropFile(page, 'f1_in_explosion.replay', text);
    await waitFor(page, 'the replay shown', () => window.korvand.showingReplay());
    assert.equal(await page.isVisible('#replay-help'), true);
    const began = await page.evaluate(() => window.korvand.shows().length);
    const startedAt = await page.evaluate(() => window.korvand.gameTime());
    // The game's keys steer nothing: the record's keys play it.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('F10');
    await screenIs(page, 'game-over');
    assert.match((await rows(page))[0], new RegExp(`Your score was\\s+${recorded}\\b`));
    const presented = (await page.evaluate(() => window.korvand.shows().length)) - began;
    assert.ok(presented >= frames, `${presented} pictures for ${frames} frames`);
    // At its own pace, 10 frames a second, not at full speed.
    const took = (await page.evaluate(() => window.korvand.gameTime())) - startedAt;
    assert.ok(took > (0.9 * frames) / 10, `${frames} frames shown in ${took} s`);
    assert.ok((await page.evaluate(() => window.korvand.tones())).length > 0, 'its tones played');
    await screenIs(page, 'ended');
    assert.equal(await page.textContent('#notice-text'), 'The replay has ended.');
    assert.equal(await page.isVisible('#message'), false, 'it played as recorded');
    assert.equal(await page.evaluate(() => window.korvand.showingReplay()), false);
    await page.click('#play-again');
    await waitFor(
      page,
      'a fresh title',
      () => window.korvand.screen() === 'title' && window.korvand.rows()[21].includes('P R E S S'),
    );
    assert.deepEqual(
      await page.evaluate(() => window.korvand.scores()),
      [],
      'a replay is no game kept',
    );
  }),
);

// Waits until the paused mark is `shown` (inside the canvas's box) or gone.
const pausedShown = (page, shown, what) =>
  waitFor(
    page,
    what,
    (shown) => {
      const mark = document.getElementById('paused');
      if (mark.hidden || mark.offsetParent === null) return !shown;
      const box = mark.getBoundingClientRect();
      const picture = document.getElementById('screen').getBoundingClientRect();
      const inside =
        box.left >= picture.left &&
        box.right <= picture.right &&
        box.top >= picture.top &&
        box.bottom <= picture.bottom;
      return shown && inside && /paused/i.test(mark.textContent);
    },
    shown,
  );

test(
  'Space pauses a shown replay, saying so on the picture, and Escape ends it, even dropped during a game',
  { skip },
  () =>
    withPage({}, async (page) => {
      page.on('dialog', (dialog) => dialog.accept()); // yes, end the game for the replay
      await startPlaying(page);
      const text = await readFile(join(gamesDir, 'plain.replay'), 'utf8');
      await dropFile(page, 'plain.replay', text);
      await waitFor(
        page,
        "the replay's playfield",
        () => window.korvand.showingReplay() && window.korvand.screen() === 'play',
      );
      assert.equal(await page.isVisible('#paused'), false, 'not paused yet');
      await page.keyboard.press(' ');
      await picturesStop(page, 'the replay paused');
      const held = await page.evaluate(() => window.korvand.rows().join('\n'));
      await page.waitForTimeout(1500);
      assert.equal(await page.evaluate(() => window.korvand.rows().join('\n')), held, 'paused');
      // The picture says so, over it.
      await pausedShown(page, true, 'the paused mark over the picture');
      assert.equal(await page.evaluate(() => window.korvand.replayPaused()), true);
      await page.keyboard.press(' ');
      await waitFor(
        page,
        'the replay going on',
        (still) => window.korvand.rows().join('\n') !== still,
        held,
      );
      await pausedShown(page, false, 'the paused mark gone as the replay goes on');
      // Paused again and ended as it stands: the mark goes with the replay.
      await page.keyboard.press(' ');
      await pausedShown(page, true, 'the paused mark at the second pause');
      await page.keyboard.press('Escape');
      await screenIs(page, 'ended');
      assert.equal(await page.textContent('#notice-text'), 'The replay has ended.');
      assert.equal(await page.isVisible('#paused'), false, 'no paused mark after the replay');
    }),
);

for (const { name, text, said } of [
  {
    name: 'a file that is no replay',
    text: 'hello\n',
    said: /^notes\.replay is not a replay file$/,
  },
  {
    name: 'a truncated replay',
    text: 'korvand-replay 1\ngame\noptions fps 10 alt-keys off\n',
    said: /^notes\.replay is truncated: /,
  },
  {
    name: 'a replay of a newer version',
    text: 'korvand-replay 9\n',
    said: /^notes\.replay is a replay of a newer version \(format 9; this program reads formats 1 to 2\)$/,
  },
  {
    name: 'a file too large to be a replay',
    text: 'korvand-replay 1\n'.repeat(300000),
    said: /^notes\.replay is too large to be a replay \(5100000 bytes\)$/,
  },
]) {
  test(`${name} is told of on the page, and the game goes on`, { skip }, () =>
    withPage({}, async (page) => {
      page.on('dialog', (dialog) => dialog.accept()); // yes, end the game for the replay
      await startPlaying(page);
      await page.setInputFiles('#replay-file', {
        name: 'notes.replay',
        mimeType: 'text/plain',
        buffer: Buffer.from(text),
      });
      await page.waitForSelector('#message:not([hidden])');
      assert.match(await page.textContent('#message'), said);
      assert.equal(await page.evaluate(() => window.korvand.showingReplay()), false);
      assert.equal(await page.evaluate(() => window.korvand.screen()), 'play');
    }),
  );
}

test('a damaged golden game is told of, dropped at the end of the program', { skip }, () =>
  withPage({}, async (page) => {
    await playToGameOver(page);
    await page.keyboard.type('n');
    await page.keyboard.press('Enter');
    await screenIs(page, 'ended');
    const text = await readFile(join(gamesDir, 'plain.replay'), 'utf8');
    await dropFile(page, 'plain.replay', text.replace(/\nscore 800\n/, '\nscore 900\n'));
    await page.waitForSelector('#message:not([hidden])');
    assert.match(await page.textContent('#message'), /^plain\.replay is damaged: /);
    assert.equal(await page.evaluate(() => window.korvand.screen()), 'ended');
    assert.equal(await page.isVisible('#play-again'), true);
  }),
);
