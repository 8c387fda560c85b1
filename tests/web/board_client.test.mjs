// The page's board client in headless Chromium against the real board
// (korvand-board on loopback, its SQLite file in a scratch folder): a game
// played on the board's own page, sent, listed on the board page and
// watched from its link; a board on another origin asked about once; a
// token sent only to the board that gave it; a bad board address refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launchBrowser, siteBuilt, siteDir } from './site_server.mjs';
import { boardJson, noBoard, startBoard } from './board_server.mjs';
import {
  openPage,
  playAgain,
  rows,
  screenIs,
  startPlaying,
  waitFor,
  waitForAnswer,
  workerSaid,
  PATIENCE,
} from './page_driver.mjs';

const skip = !siteBuilt ? `the site is not built in ${siteDir} (make web)` : noBoard;
let browser;
let site;
before(async () => {
  if (skip) return;
  browser = await launchBrowser();
  site = await serveSite();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

const siteOrigin = () => new URL(site.url).origin;

// Every request of a page's context, as { url, method, body }, from
// before the page opens: `watch` for openPage, `seen` the requests.
function requestLog() {
  const seen = [];
  const watch = (context) =>
    context.on('request', (request) =>
      seen.push({ url: request.url(), method: request.method(), body: request.postData() ?? '' }),
    );
  return { seen, watch };
}

// Waits in the test until `holds()`, naming `what` on a timeout.
async function until(what, holds) {
  const end = Date.now() + PATIENCE;
  while (!holds()) {
    if (Date.now() > end) throw new Error(`waited ${PATIENCE / 1000} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const toBoard = (seen, board) => seen.filter(({ url }) => url.startsWith(`${board.url}/`));

// A game ended by F1 after `shots` F10 presses, up to its game-over
// question, kept by the page: its score.
async function playToGameOver(page, { shots = 0, again = false, games = 1 } = {}) {
  if (again) await playAgain(page);
  else await startPlaying(page);
  for (let i = 0; i < shots; ++i) {
    await page.keyboard.press('F10');
    await page.waitForTimeout(300);
  }
  await page.keyboard.press('F1');
  await screenIs(page, 'game-over');
  await workerSaid(page, 'kept', games, `game ${games} kept by the page`);
  return Number(/Your score was\s+(\d+)/.exec((await rows(page))[0])[1]);
}

// The player sends the run so far as `name`: what the board answered, as
// the page words it beside the game.
// `typed`: the name typed key by key and sent with Enter, none of its
// keys reaching the game, which has the keys back once the run is sent.
async function sendRun(page, name, { typed = false } = {}) {
  await page.locator('#board-send').waitFor({ state: 'visible' });
  if (typed) {
    const keysBefore = await page.evaluate(() => window.korvand.keys().length);
    await page.click('#board-name');
    await page.keyboard.press('Control+A');
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
    await waitFor(
      page,
      'the keys back with the game',
      () => document.activeElement.id === 'screen',
    );
    assert.equal(await page.evaluate(() => window.korvand.keys().length), keysBefore);
    assert.equal(await page.evaluate(() => window.korvand.screen()), 'game-over');
  } else {
    await page.fill('#board-name', name);
    await page.getByRole('button', { name: 'Send to the board' }).click();
  }
  const said = await waitFor(page, "the board's answer beside the game", () => {
    const text = document.getElementById('board-said').textContent;
    return !text.startsWith('Sending') && text;
  });
  return said.jsonValue();
}

// Waits until the page's origin has an active service worker.
const workerActive = (page) =>
  waitForAnswer(page, 'an active service worker', async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration?.active?.state === 'activated';
  });

const boardOfPage = (page) => page.evaluate(() => window.korvand.board());

// The page again in the same context (its storage kept), up to its title.
async function reopen(page, url) {
  await page.goto(url);
  await waitFor(page, 'the title again', () => window.korvand?.rows()[21].includes('P R E S S'));
}

test(
  "a game played on the board's page is sent, listed on the board page and watched from it",
  { skip },
  async () => {
    const board = await startBoard();
    const { context, page, errors } = await openPage(browser, `${board.url}/`, { query: '?mute' });
    try {
      assert.deepEqual(await boardOfPage(page), { url: board.url, own: true });
      // The page's own server: nothing to ask, nothing to send before a game-over.
      assert.equal(await page.isVisible('#board-ask'), false);
      assert.equal(await page.isVisible('#board-send'), false);
      assert.equal(await page.getAttribute('#board-link', 'href'), `${board.url}/board/`);

      const first = await playToGameOver(page, { shots: 3 });
      const said = await sendRun(page, 'Ann', { typed: true });
      assert.equal(
        said,
        `The board kept game 1 for Ann: ${first} point${first === 1 ? '' : 's'}, at rank 1 of all time.`,
      );
      // Sent: the control goes until the next game-over.
      assert.equal(await page.isVisible('#board-send'), false);
      const stored = await page.evaluate(
        (key) => JSON.parse(localStorage.getItem(key)),
        `korvand.board ${board.url}`,
      );
      assert.equal(stored.name, 'Ann');
      assert.match(stored.tokens.ann, /^[0-9a-f]{32}$/);

      // The run's second game: the run so far sent again, under the name's
      // token, and only the new game kept.
      const second = await playToGameOver(page, { again: true, games: 2 });
      assert.equal(await page.inputValue('#board-name'), 'Ann');
      assert.match(
        await sendRun(page, 'Ann'),
        new RegExp(
          `^The board kept game 2 for Ann: ${second} points?, at rank [12] of all time\\.$`,
        ),
      );

      const listed = await boardJson(board, '/api/board?period=all');
      assert.equal(listed.status, 200);
      const entries = listed.body.entries.map(({ name, score, game, announced }) => ({
        name,
        score,
        game,
        announced,
      }));
      // Announced as its first game began, so listed as announced.
      assert.deepEqual(
        entries.sort((a, b) => a.game - b.game),
        [
          { name: 'Ann', score: first, game: 1, announced: true },
          { name: 'Ann', score: second, game: 2, announced: true },
        ],
      );

      // The board page lists it; its "watch" link shows the game again.
      const [firstGame] = listed.body.entries.filter(({ game }) => game === 1);
      const boardPage = await context.newPage();
      await boardPage.goto(`${board.url}/board/`);
      const watch = boardPage
        .locator(`a[href="/?replay=/api/games/${firstGame.id}/replay"]`)
        .first();
      assert.match(await watch.textContent(), /watch/);
      const row = await watch.locator('xpath=ancestor::tr').textContent();
      assert.match(row, new RegExp(`Ann.*${first}`));
      await watch.click();
      await waitFor(boardPage, 'the watched replay shown', () => window.korvand?.showingReplay());
      await waitFor(
        boardPage,
        "the watched game's game-over screen",
        (score) => new RegExp(`^Your score was\\s+${score} `).test(window.korvand.rows()[0]),
        first,
        { timeout: 2 * PATIENCE },
      );
      await waitFor(
        boardPage,
        "the watched replay's end",
        () => window.korvand.state() === 'ended',
      );
      assert.equal(await boardPage.textContent('#message'), '');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      await board.stop();
    }
  },
);

test(
  'a board on another origin is asked about once, and used only if allowed',
  { skip },
  async (t) => {
    for (const allowed of [true, false]) {
      await t.test(allowed ? 'allowed' : 'refused', async () => {
        const board = await startBoard({ site: false, allowOrigins: [siteOrigin()] });
        const query = `?mute&board=${encodeURIComponent(board.url)}`;
        const { seen, watch } = requestLog();
        const { context, page, errors } = await openPage(browser, site.url, { query, watch });
        try {
          await page.locator('#board-ask').waitFor({ state: 'visible' });
          assert.match(
            await page.textContent('#board-question'),
            new RegExp(`the board at ${board.url}\\. Use that board\\?`),
          );
          assert.deepEqual(toBoard(seen, board), [], 'nothing sent before the player answers');
          await page.click(allowed ? '#board-allow' : '#board-refuse');
          assert.equal(await page.isVisible('#board-ask'), false);
          if (allowed) {
            assert.deepEqual(await boardOfPage(page), { url: board.url, own: false });
            await until('the allowed board asked whether it answers', () =>
              toBoard(seen, board).some(({ url }) => url === `${board.url}/api/health`),
            );
          } else {
            assert.equal(
              await page.textContent('#board-said'),
              `The board at ${board.url} is not used: you said no to it.`,
            );
          }

          // Again in the same browser: the answer remembered, nothing asked.
          await reopen(page, `${site.url}${query}`);
          assert.equal(await page.isVisible('#board-ask'), false);
          assert.deepEqual(
            await boardOfPage(page),
            allowed ? { url: board.url, own: false } : null,
          );
          if (allowed) {
            await playToGameOver(page);
            assert.match(
              await sendRun(page, 'Bo'),
              /^The board kept game 1 for Bo: 0 points, at rank 1 /,
            );
          } else {
            assert.deepEqual(toBoard(seen, board), [], 'a board said no to is never contacted');
          }
          assert.deepEqual(errors, []);
        } finally {
          await context.close();
          await board.stop();
        }
      });
    }
  },
);

test('a token is sent only to the board that gave it', { skip }, async () => {
  const origins = [siteOrigin()];
  const [first, second] = [
    await startBoard({ site: false, allowOrigins: origins }),
    await startBoard({ site: false, allowOrigins: origins }),
  ];
  const { seen, watch } = requestLog();
  // Each board allowed as if asked before (the question is not this
  // test's), where the page has kept nothing of it yet.
  const allowBoards = (urls) => {
    for (const url of urls) {
      const key = `korvand.board ${url}`;
      if (localStorage.getItem(key) === null)
        localStorage.setItem(key, JSON.stringify({ allowed: true }));
    }
  };
  const { context, page, errors } = await openPage(browser, site.url, {
    query: '?mute',
    watch,
    init: { script: allowBoards, arg: [first.url, second.url] },
  });
  const tokenOf = (board) =>
    page.evaluate(
      (key) => JSON.parse(localStorage.getItem(key)).tokens?.ann ?? null,
      `korvand.board ${board.url}`,
    );
  const sends = (board) =>
    toBoard(seen, board)
      .filter(({ url }) => url.endsWith('/api/games'))
      .map(({ body }) => JSON.parse(body));
  // A game on the page with ?board= the board's, sent as Ann; `shots`
  // make it another game than one played in the same second.
  async function playFor(board, shots = 0) {
    await reopen(page, `${site.url}?mute&board=${encodeURIComponent(board.url)}`);
    await playToGameOver(page, { shots });
    return sendRun(page, 'Ann');
  }
  try {
    assert.match(await playFor(first), /^The board kept game 1 for Ann/);
    const firstToken = await tokenOf(first);
    assert.match(firstToken, /^[0-9a-f]{32}$/);

    // The second board has never met Ann here: no token goes to it, and
    // the one it gives is its own.
    assert.match(await playFor(second), /^The board kept game 1 for Ann/);
    const secondToken = await tokenOf(second);
    assert.match(secondToken, /^[0-9a-f]{32}$/);
    assert.notEqual(secondToken, firstToken);
    assert.deepEqual(
      sends(second).map(({ name, token }) => ({ name, token })),
      [{ name: 'Ann', token: null }],
    );
    for (const { body } of toBoard(seen, second))
      assert.ok(!body.includes(firstToken), `the first board's token went to the second: ${body}`);

    // Back on the first board, its own token, which it takes.
    assert.match(await playFor(first, 2), /^The board kept game 1 for Ann/);
    assert.deepEqual(
      sends(first).map(({ token }) => token),
      [null, firstToken],
    );
    for (const { body } of toBoard(seen, first))
      assert.ok(!body.includes(secondToken), `the second board's token went to the first: ${body}`);
    assert.deepEqual(errors, []);

    // Another browser, without Ann's token: told so in plain words, and the
    // run still there to send under another name.
    const other = await openPage(browser, site.url, {
      query: `?mute&board=${encodeURIComponent(first.url)}`,
      init: { script: allowBoards, arg: [first.url] },
    });
    try {
      await playToGameOver(other.page, { shots: 1 });
      assert.equal(
        await sendRun(other.page, 'ann'),
        'The name ann belongs to another player on this board; choose another name.',
      );
      assert.match(await sendRun(other.page, 'Di'), /^The board kept game 1 for Di/);
      assert.deepEqual(other.errors, []);
    } finally {
      await other.context.close();
    }
  } finally {
    await context.close();
    await first.stop();
    await second.stop();
  }
});

test(
  'a bad board address is refused with its message; the longest one taken whole',
  { skip },
  async (t) => {
    // Long enough for the longest address: a path of `length` characters in all.
    const longAddress = (length) => {
      const start = 'https://127.0.0.1:9/';
      return start + 'a'.repeat(length - start.length);
    };
    const cases = [
      [
        'an address too long',
        longAddress(2049),
        /longer than 2048 characters \(2049\); no board is used\.$/,
      ],
      [
        'http to another machine',
        'http://example.org',
        /reached only over https:\/\/, not http:\/\//,
      ],
      [
        'another scheme',
        'ftp://127.0.0.1/',
        /must start with https:\/\/ \(or http:\/\/ on this machine\), not ftp:/,
      ],
      [
        'a user in it',
        'https://ann@127.0.0.1:9',
        /a server and a path, with no user, query or fragment/,
      ],
      ['no address at all', 'board', /is not an address \(board\)/],
    ];
    for (const [what, address, message] of cases) {
      await t.test(what, async () => {
        const query = `?mute&board=${encodeURIComponent(address)}`;
        const { seen, watch } = requestLog();
        const { context, page, errors } = await openPage(browser, site.url, { query, watch });
        try {
          await page.locator('#board-said').waitFor({ state: 'visible' });
          assert.match(await page.textContent('#board-said'), message);
          assert.equal(await boardOfPage(page), null);
          assert.equal(await page.isVisible('#board-ask'), false);
          await playToGameOver(page);
          assert.equal(await page.isVisible('#board-send'), false);
          assert.deepEqual(
            seen.filter(({ url }) => !url.startsWith(site.url)),
            [],
            'nothing sent anywhere but the page’s own server',
          );
          assert.deepEqual(errors, []);
        } finally {
          await context.close();
        }
      });
    }

    // 2048 characters, each written as %XX: the game's module still reads
    // the options after it.
    await t.test('the longest address, all of it escaped', async () => {
      const address = longAddress(2048);
      const escaped = [...address].map((c) => `%${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
      const { context, page, errors } = await openPage(browser, site.url, {
        query: `?mute&board=${escaped.join('')}&fps=20`,
      });
      try {
        await page.locator('#board-ask').waitFor({ state: 'visible' });
        assert.match(await page.textContent('#board-question'), /aaaa\. Use that board\?$/);
        await playToGameOver(page);
        const [kept] = await page.evaluate(() => window.korvand.scores());
        assert.equal(kept.options, '--fps 20');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  },
);

test(
  "with the site kept by its service worker, the board's answers still come from the board",
  { skip },
  async () => {
    const board = await startBoard();
    const { context, page, errors } = await openPage(browser, `${board.url}/`, { query: '?mute' });
    // Whether each answer of the board's addresses came from the worker.
    const answered = [];
    page.on('response', (response) => {
      const { pathname } = new URL(response.url());
      if (/^\/(api|board)\//.test(pathname))
        answered.push({ pathname, kept: response.fromServiceWorker() });
    });
    try {
      await workerActive(page);
      await reopen(page, page.url());
      await waitFor(page, 'the page kept by its worker', () => navigator.serviceWorker.controller);
      // The same addresses asked before and after a game is kept: the second
      // answers must be the board's new ones.
      const listed = () =>
        page.evaluate(async () => {
          const entries = (await (await fetch('/api/board')).json()).entries;
          const boardPage = await (await fetch('/board/')).text();
          return { entries: entries.map(({ name }) => name), onPage: boardPage.includes('>Cy<') };
        });
      assert.deepEqual(await listed(), { entries: [], onPage: false });
      assert.deepEqual(await boardOfPage(page), { url: board.url, own: true });
      await playToGameOver(page);
      assert.match(await sendRun(page, 'Cy'), /^The board kept game 1 for Cy/);
      assert.deepEqual(await listed(), { entries: ['Cy'], onPage: true });

      assert.ok(
        answered.some(({ pathname }) => pathname === '/api/games'),
        'the game sent',
      );
      assert.deepEqual(
        answered.filter(({ kept }) => kept),
        [],
        'no answer of the board from the service worker',
      );
      const cached = await page.evaluate(async () => {
        const paths = [];
        for (const name of await caches.keys())
          for (const request of await (await caches.open(name)).keys())
            paths.push(new URL(request.url).pathname);
        return paths;
      });
      assert.ok(cached.length > 0, 'the site is kept');
      assert.deepEqual(
        cached.filter((path) => /^\/(api|board)\//.test(path)),
        [],
        "nothing of the board's in the caches",
      );
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      await board.stop();
    }
  },
);
