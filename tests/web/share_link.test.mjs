// Games shared as links in headless Chromium: the game just ended and each
// kept game shared as the page's address with the replay in its fragment,
// in the clipboard where the browser lets the page, else shown to copy by
// hand; the terminal program verifies the link. A link opened in a new page
// is shown, then told as its check found it, line for line as the terminal
// tells it; a link changed in any way is never "verified"; a link pasted
// into the address during a game asks first, as a dropped file does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { PATIENCE, pageSuite, playToGameOver, startPlaying, waitFor } from './page_driver.mjs';
import { noBinary, runNative } from './native_program.mjs';

const gamesDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'games');
const { skip, withPage } = pageSuite();

// What the page told of the link it shows, once told: { lines, verified }.
const verdict = (page) =>
  waitFor(page, "the page's word on the link", () => window.korvand?.sharedVerdict()).then(
    (handle) => handle.jsonValue(),
  );

// `link` opened in a new page of the same browser: whether it showed the
// game, and what it told of it; with `endShow` the show is ended by Escape
// as soon as it begins (a game that plays differently may last minutes).
// The page threw nothing.
async function openInNewPage(context, link, { endShow = false } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await page.addInitScript(() => {
      window.sawReplay = false;
      setInterval(() => {
        if (window.korvand?.showingReplay()) window.sawReplay = true;
      }, 20);
    });
    await page.goto(link);
    if (endShow) {
      await waitFor(
        page,
        "the link's game shown, or the page's word on the link",
        () => window.korvand?.showingReplay() || window.korvand?.sharedVerdict(),
      );
      if (await page.evaluate(() => window.korvand.showingReplay())) {
        await page.evaluate(() => {
          window.sawReplay = true;
        });
        await page.keyboard.press('Escape');
      }
    }
    const told = await verdict(page);
    const message = await page.textContent('#message');
    const showed = await page.evaluate(() => window.sawReplay);
    assert.deepEqual(errors, []);
    return { ...told, message, showed };
  } finally {
    await page.close();
  }
}

// The terminal's `--replay LINK --check`, as the page tells it: its lines,
// or the one line of a refusal.
async function terminalVerdict(link) {
  const { status, stdout, stderr } = await runNative(['--replay', link, '--check']);
  if (status === 2) return { lines: [stderr.replace(/^korvand: /, '').trimEnd()], status };
  return { lines: stdout.trimEnd().split('\n'), status };
}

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

      const { frames } = (await page.evaluate(() => window.korvand.scores()))[0];
      const lines = [
        `game 1: score ${score} in ${frames} frames: as recorded`,
        'every game starts as the program starts it',
        'verified',
      ];
      const opened = await openInNewPage(page.context(), last.link);
      assert.equal(opened.showed, true, 'the game was shown');
      assert.deepEqual(opened.lines, lines);
      assert.equal(opened.verified, true);
      assert.equal(opened.message, lines.join('\n'));

      if (noBinary) {
        t.diagnostic(`the native check is skipped: ${noBinary}`);
        return;
      }
      const checked = await runNative(['--replay', last.link, '--check']);
      assert.equal(checked.status, 0, checked.stdout + checked.stderr);
      assert.equal(checked.stdout, `${lines.join('\n')}\n`);
    }),
);

// FNV-1a 64 of a text, as the compact form's check line writes it.
function fnv1a64(text) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(text, 'latin1')) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, '0');
}
// A compact text with its check line made anew, as a forger would.
const rechecked = (compact) => {
  const body = compact.slice(0, compact.lastIndexOf('check '));
  return `${body}check ${fnv1a64(body)}\n`;
};
const payloadOf = (bytes) => Buffer.from(bytes).toString('base64url');
// The first key line's step one later: the same keys, one taken elsewhere.
const keyMoved = (compact) =>
  compact.replace(/^key (\d+) /m, (_, step) => `key ${Number(step) + 1} `);

test(
  'a link changed in a key, a character, its end or its version is never verified',
  { skip: skip || noBinary },
  (t) =>
    withPage({ query: '?mute' }, async (page) => {
      const file = await readFile(join(gamesDir, 'format-2', 'f1_in_explosion.replay'), 'utf8');
      const compact = await page.evaluate(
        async (text) => (await import('./share_link.js')).compactOf(text),
        file,
      );
      assert.match(compact, /^korvand-compact-replay 2\n/);
      assert.equal(rechecked(compact), compact, "the test's check is the page's");
      const address = await page.evaluate(() => location.href.replace(/#.*$/, ''));
      const link = (payload) => `${address}#replay=${payload}`;
      const whole = payloadOf(deflateRawSync(compact));
      const middle = Math.floor(whole.length / 2);
      const otherCharacter = whole[middle] === 'A' ? 'B' : 'A';
      const cases = [
        ['the link as made', link(whole)],
        ['a key moved, the check left', link(payloadOf(deflateRawSync(keyMoved(compact))))],
        [
          'a key moved, the check made anew',
          link(payloadOf(deflateRawSync(rechecked(keyMoved(compact))))),
        ],
        [
          'one character of the payload changed',
          link(whole.slice(0, middle) + otherCharacter + whole.slice(middle + 1)),
        ],
        ['the payload cut short', link(whole.slice(0, whole.length - 8))],
        [
          'bytes after the stream',
          link(payloadOf(Buffer.concat([deflateRawSync(compact), Buffer.of(1, 2, 3)]))),
        ],
        [
          'a newer version',
          link(
            payloadOf(
              deflateRawSync(
                rechecked(
                  compact.replace(/^korvand-compact-replay 2\n/, 'korvand-compact-replay 9\n'),
                ),
              ),
            ),
          ),
        ],
      ];
      for (const [name, given] of cases) {
        const terminal = await terminalVerdict(given);
        const opened = await openInNewPage(page.context(), given, { endShow: true });
        t.diagnostic(`${name}: ${opened.lines.join(' / ')}`);
        assert.deepEqual(opened.lines, terminal.lines, `${name}: as the terminal tells it`);
        assert.equal(opened.verified, terminal.status === 0, `${name}: verified as the terminal`);
        assert.equal(opened.message, terminal.lines.join('\n'), name);
        if (name === 'the link as made') {
          assert.equal(opened.verified, true, `${name}: ${opened.lines}`);
          assert.equal(opened.showed, true, `${name}: shown`);
        } else {
          assert.equal(opened.verified, false, `${name}: ${opened.lines}`);
          assert.notEqual(opened.lines.at(-1), 'verified', name);
        }
      }
      // A link pasted into the address of the page already open.
      const [, cut] = cases.find(([name]) => name === 'the payload cut short');
      await page.evaluate(
        (hash) => {
          location.hash = hash;
        },
        cut.slice(cut.indexOf('#')),
      );
      assert.deepEqual((await verdict(page)).lines, (await terminalVerdict(cut)).lines);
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
    // A page watching a board's game (?replay=URL) shares its own games
    // without that address, which would show the board's game instead.
    const shared = await page.evaluate(() => {
      history.replaceState(null, '', '?mute&replay=/api/games/1/replay&probe');
      return window.korvand.shareLink('last');
    });
    const address = await page.evaluate(() => `${location.origin}${location.pathname}`);
    assert.equal(shared.slice(0, shared.indexOf('#')), `${address}?mute&probe`);
    assert.equal(shared.slice(shared.indexOf('#')), link.slice(link.indexOf('#')));
  }),
);

test(
  'a link pasted into the address during a game is shown only if the player agrees',
  { skip },
  () =>
    withPage({ query: '?mute' }, async (page) => {
      const file = await readFile(join(gamesDir, 'format-2', 'f1_in_explosion.replay'), 'utf8');
      const fragment = await page.evaluate(async (text) => {
        const { compactOf } = await import('./share_link.js');
        const { linkOfText } = await import('./replay_link.js');
        return linkOfText(await compactOf(text), '');
      }, file);
      const answers = [false, true];
      const asked = [];
      let answered;
      const firstAnswered = new Promise((resolve) => {
        answered = resolve;
      });
      page.on('dialog', async (dialog) => {
        asked.push(dialog.message());
        if (answers.shift()) await dialog.accept();
        else await dialog.dismiss();
        answered();
      });
      await startPlaying(page);
      const paste = (hash) =>
        page.evaluate((hash) => {
          location.hash = hash;
        }, hash);
      await paste(fragment);
      await Promise.race([
        firstAnswered,
        new Promise((_, reject) =>
          setTimeout(() => reject(new Error('waited for the question')), PATIENCE).unref(),
        ),
      ]);
      await waitFor(page, 'the game going on', () => window.korvand.screen() === 'play');
      assert.equal(await page.evaluate(() => window.korvand.showingReplay()), false, 'refused');
      await paste('');
      await paste(fragment);
      await waitFor(page, "the link's game shown", () => window.korvand.showingReplay());
      assert.deepEqual(asked, Array(2).fill('End the game in progress and show the linked game?'));
    }),
);

test('on a phone held sideways the share panel leaves the whole picture in view', { skip }, () =>
  withPage({ query: '?mute', touch: true, viewport: { width: 844, height: 390 } }, async (page) => {
    await playToGameOver(page);
    await page.tap('#share-last');
    await sharedLink(page);
    await waitFor(page, 'the picture whole, in view above the share panel', () => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const panel = document.getElementById('share').getBoundingClientRect();
      return (
        canvas.top >= 0 &&
        canvas.left >= 0 &&
        canvas.right <= innerWidth &&
        canvas.bottom <= panel.top + 0.5 &&
        canvas.height >= 100
      );
    });
    // Closed, the picture takes the height again.
    await page.tap('#share-close');
    await waitFor(
      page,
      'the picture the whole height again',
      () => document.getElementById('screen').getBoundingClientRect().height >= 0.85 * innerHeight,
    );
  }),
);
