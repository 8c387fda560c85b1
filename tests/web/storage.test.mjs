// What the page keeps, in headless Chromium: games ended in two tabs at the
// same millisecond all kept; a full storage told as it is, the game's
// replay still offered; the table exported as a file that the terminal
// program reads as its scores.json; and a game in progress not lost to a
// reload or a replay without a question.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, readFile, rm, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite, launchBrowser, siteBuilt, siteDir } from './site_server.mjs';
import { openPage, pageSuite, screenIs, startPlaying, playAgain, waitFor } from './page_driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const binary = process.env.KORVAND_BINARY ?? join(here, '..', '..', 'build', 'korvand');
const { skip, withPage } = pageSuite();

const scores = (page) => page.evaluate(() => window.korvand.scores());
const settled = (page, count) =>
  waitFor(
    page,
    `${count} ended games dealt with`,
    (n) => window.korvand.offersSettled() >= n,
    count,
  );

// F1 in every page at the same millisecond of the browser's clock.
async function endTogether(pages) {
  const at = await pages[0].evaluate(() => Date.now() + 400);
  await Promise.all(
    pages.map((page) =>
      page.evaluate((when) => {
        setTimeout(
          () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'F1', bubbles: true })),
          when - Date.now(),
        );
      }, at),
    ),
  );
  await Promise.all(pages.map((page) => screenIs(page, 'game-over')));
}

test('games ended in two tabs at the same millisecond are all kept', { skip }, async () => {
  const site = await serveSite();
  const browser = await launchBrowser();
  try {
    // Each round fresh storage: five rounds of two games fill the ten places.
    for (let round = 0; round < 3; ++round) {
      const first = await openPage(browser, site.url, { query: '?mute' });
      const second = await first.context.newPage();
      await second.goto(`${site.url}?mute&probe`);
      await waitFor(second, "the second tab's title", () =>
        window.korvand?.rows()[21].includes('P R E S S'),
      );
      const pages = [first.page, second];
      await Promise.all(pages.map(startPlaying));
      for (let game = 1; game <= 5; ++game) {
        await endTogether(pages);
        await Promise.all(pages.map((page) => settled(page, game)));
        const kept = await scores(first.page);
        assert.equal(kept.length, 2 * game, `round ${round}, game ${game}: ${kept.length} kept`);
        if (game < 5) await Promise.all(pages.map(playAgain));
      }
      assert.deepEqual(first.errors, []);
      await first.context.close();
    }
  } finally {
    await browser.close();
    site.server.close();
  }
});

test('a full storage says the score was not kept and still offers its replay', { skip }, () =>
  withPage({ query: '?mute' }, async (page) => {
    // The origin's quota made too small for a table: the browser's own refusal.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', {
      origin: new URL(page.url()).origin,
      quotaSize: 1,
    });
    await startPlaying(page);
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    await settled(page, 1);
    assert.match(
      await page.textContent('#message'),
      /^The score was not kept: the browser's storage is full\. Its replay can still be downloaded: Download$/,
    );
    const replay = (await page.evaluate(() => window.korvand.rows()))[0];
    assert.match(replay, /Your score was\s+0/);
    const [fromMessage] = await Promise.all([
      page.waitForEvent('download'),
      page.click('#message a'),
    ]);
    const text = await readFile(await fromMessage.path(), 'utf8');
    assert.match(text, /^korvand-replay 2\ngame\n/);
    assert.match(text, /\nscore 0\nend [0-9a-f]{16}\n$/);
    // The list says what is true: nothing kept, this game not kept.
    await page.click('#best-button');
    await page.waitForSelector('#best-unkept li');
    assert.equal(await page.isVisible('#best-empty'), true);
    assert.match(
      await page.textContent('#best-unkept'),
      /Not kept \(the browser's storage is full\): score 0/,
    );
    const [fromList] = await Promise.all([
      page.waitForEvent('download'),
      page.click('#best-unkept a'),
    ]);
    assert.equal(await readFile(await fromList.path(), 'utf8'), text);
    // The list closed, the game goes on, and the line about the last game goes.
    await page.click('#best-button');
    await playAgain(page);
    await waitFor(
      page,
      'the line beside the game gone',
      () => document.getElementById('message').hidden,
    );
  }),
);

function runNative(args, env) {
  return new Promise((resolve) => {
    execFile(binary, args, { env: { ...process.env, ...env } }, (error, stdout, stderr) =>
      resolve({ status: error ? error.code : 0, stdout, stderr }),
    );
  });
}

test(
  'the exported table is read by the terminal program as its scores.json',
  {
    skip: skip || (existsSync(binary) ? false : `there is no native korvand at ${binary}`),
  },
  () =>
    withPage({ query: '?mute&fps=20' }, async (page) => {
      for (let game = 1; game <= 2; ++game) {
        if (game === 1) await startPlaying(page);
        else await playAgain(page);
        await page.keyboard.press('F1');
        await screenIs(page, 'game-over');
        await settled(page, game);
      }
      const kept = await scores(page);
      await page.click('#best-button');
      await page.waitForSelector('#best-export a');
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#best-export a'),
      ]);
      assert.equal(download.suggestedFilename(), 'scores.json');
      const state = await mkdtemp(join(tmpdir(), 'korvand-state-'));
      try {
        await mkdir(join(state, 'korvand'), { mode: 0o700 });
        const file = join(state, 'korvand', 'scores.json');
        await copyFile(await download.path(), file);
        await chmod(file, 0o600);
        const listed = await runNative(['--scores'], { XDG_STATE_HOME: state });
        assert.equal(listed.status, 0, listed.stdout + listed.stderr);
        assert.equal(listed.stderr, '');
        const lines = listed.stdout.trimEnd().split('\n');
        assert.match(lines[0], /^Rank\s+Score\s+Ended\s+Frames\s+Options$/);
        assert.equal(lines.length, 3);
        kept.forEach((game, i) => {
          assert.match(
            lines[i + 1],
            new RegExp(
              `^\\s+${i + 1}\\s+${game.score}\\s+${game.ended_at}\\s+${game.frames}\\s+--fps 20$`,
            ),
          );
        });
        // Its rank 1 plays back there as recorded.
        const checked = await runNative(['--replay', '1', '--check'], { XDG_STATE_HOME: state });
        assert.equal(checked.status, 0, checked.stdout + checked.stderr);
        assert.match(checked.stdout, /^game 1: score 0 in \d+ frames: as recorded\n$/);
      } finally {
        await rm(state, { recursive: true, force: true });
      }
    }),
);

test('leaving the page during a game asks first; at its end it does not', { skip }, () =>
  withPage({ query: '?mute' }, async (page) => {
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.type());
      dialog.dismiss();
    });
    await startPlaying(page);
    await page.close({ runBeforeUnload: true });
    await screenIs(page, 'play');
    assert.deepEqual(asked, ['beforeunload']);
    assert.equal(page.isClosed(), false, 'the player stayed');
    // At the game-over question no game is in progress: the page just closes.
    await page.keyboard.press('F1');
    await screenIs(page, 'game-over');
    const closed = page.waitForEvent('close');
    await page.close({ runBeforeUnload: true });
    await closed;
    assert.deepEqual(asked, ['beforeunload'], 'asked only during the game');
  }),
);

test('a replay dropped during a game is shown only if the player agrees', { skip }, () =>
  withPage({ query: '?mute' }, async (page) => {
    const text = await readFile(join(here, '..', 'games', 'plain.replay'));
    const answers = [false, true];
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.message());
      if (answers.shift()) dialog.accept();
      else dialog.dismiss();
    });
    await startPlaying(page);
    const offer = () =>
      page.setInputFiles('#replay-file', {
        name: 'plain.replay',
        mimeType: 'text/plain',
        buffer: text,
      });
    await offer();
    await waitFor(page, 'the question answered', () => window.korvand.screen() === 'play');
    assert.equal(await page.evaluate(() => window.korvand.showingReplay()), false, 'refused');
    await offer();
    await waitFor(page, 'the replay shown', () => window.korvand.showingReplay());
    assert.deepEqual(asked, Array(2).fill('End the game in progress and show plain.replay?'));
  }),
);

test(
  'the timing probes are there only with ?probe',
  { skip: siteBuilt ? false : `no site in ${siteDir}` },
  () =>
    withPage({ probe: false }, async (page) => {
      const names = await page.evaluate(() => Object.keys(window.korvand).sort());
      assert.deepEqual(names, [
        'board',
        'cell',
        'replay',
        'replayPaused',
        'rows',
        'scores',
        'screen',
        'shareLink',
        'sharedVerdict',
        'showingReplay',
        'state',
        'tones',
      ]);
    }),
);
