// The page on a slow network (Chromium's emulated Fast 3G): a line says the
// game is loading from the page's first bytes on, counts the module's bytes
// where their size is known, and goes when the module draws the title; a
// module that cannot be had is told of.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchBrowser, siteBuilt, siteDir } from './site_server.mjs';
import { waitFor, PATIENCE } from './page_driver.mjs';

const skip = siteBuilt ? false : `the site is not built in ${siteDir} (make web)`;
let browser;
before(async () => {
  if (!skip) browser = await launchBrowser();
});
after(() => browser?.close());

// DevTools' Fast 3G: 562.5 ms of latency, 1.44 Mbit/s down, 675 kbit/s up.
const FAST_3G = {
  offline: false,
  latency: 562.5,
  downloadThroughput: (1.6 * 1000 * 1000 * 0.9) / 8,
  uploadThroughput: (750 * 1000 * 0.9) / 8,
};

// Before the page's own scripts: each state of the loading line, as it
// changes, with the screen the game showed at that moment.
function watchLoadingLine() {
  window.loadingSeen = [];
  const note = () => {
    const line = document.getElementById('loading');
    if (!line) return;
    const state = {
      text: line.textContent,
      shown: !line.hidden,
      screen: window.korvand?.screen() ?? null,
      pictures: window.korvand?.shows?.().length ?? 0,
    };
    const last = window.loadingSeen.at(-1);
    if (!last || last.text !== state.text || last.shown !== state.shown)
      window.loadingSeen.push(state);
  };
  new MutationObserver(note).observe(document, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
  });
}

async function openSlowly(url, t) {
  const context = await browser.newContext();
  t.after(() => context.close());
  context.setDefaultTimeout(PATIENCE);
  await context.addInitScript(watchLoadingLine);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', FAST_3G);
  await page.goto(`${url}?mute&probe`, { waitUntil: 'commit' });
  return { page, errors };
}

const MODULE_BYTES = (await stat(join(siteDir, 'korvand.wasm')).catch(() => ({ size: 0 }))).size;

for (const { name, gzip, counted } of [
  { name: 'sent as it is, the module counted against its size', gzip: false, counted: true },
  { name: 'compressed on its way, the module counted alone', gzip: true, counted: false },
]) {
  test(`on a slow network the page says it is loading: ${name}`, { skip }, async (t) => {
    const seen = [];
    const site = await serveSite({ gzip, seen: (path) => seen.push(path) });
    t.after(() => site.server.close());
    const { page, errors } = await openSlowly(site.url, t);
    await waitFor(page, 'the title, on a slow network', () =>
      window.korvand?.rows()[21].includes('P R E S S'),
    );
    const states = await page.evaluate(() => window.loadingSeen);
    // From the page's own text, before any of its scripts ran.
    assert.deepEqual(states[0], {
      text: 'Loading the game\u2026',
      shown: true,
      screen: null,
      pictures: 0,
    });
    const counts = states
      .filter((state) => state.shown && state.text !== states[0].text)
      .map((state) => state.text);
    assert.ok(counts.length >= 2, `the bytes counted as they came: ${counts.join(' | ')}`);
    const received = [];
    for (const text of counts) {
      const match = counted
        ? /^Loading the game\u2026 (\d+) KB of (\d+) KB \((\d+) %\)$/.exec(text)
        : /^Loading the game\u2026 (\d+) KB$/.exec(text);
      assert.ok(match, text);
      received.push(Number(match[1]));
      if (counted) {
        assert.equal(Number(match[2]), Math.round(MODULE_BYTES / 1024), 'the size of the module');
        // The share of the bytes, from the bytes themselves, in whole
        // points rounded down: between those of the least and the most
        // bytes that the rounded kilobytes stand for.
        const [shown, of] = [Number(match[1]), Number(match[2])];
        const least = Math.floor((100 * (shown - 0.5)) / (of + 0.5));
        const most = Math.floor((100 * (shown + 0.5)) / (of - 0.5));
        const share = Number(match[3]);
        assert.ok(share >= least && share <= most, `${text}: ${least} to ${most} %`);
      }
    }
    assert.deepEqual(
      received,
      [...received].sort((a, b) => a - b),
      'the count only grows',
    );
    assert.ok(received[0] < Math.round(MODULE_BYTES / 1024), 'counted from before the end');
    // The line goes with the module's first picture, the title.
    const last = states.at(-1);
    assert.equal(last.shown, false);
    assert.equal(last.screen, 'title');
    assert.ok(last.pictures >= 1, 'a picture shown');
    assert.equal(await page.isVisible('#loading'), false);
    // The module's bytes come beside the scripts, not after them.
    assert.ok(
      seen.indexOf('/korvand.wasm') < seen.indexOf('/game_worker.js'),
      `the module asked for before the game worker: ${seen.join(' ')}`,
    );
    assert.deepEqual(errors, []);
  });
}

test('a module that cannot be had is told of on the loading line', { skip }, async (t) => {
  const dir = await mkdtemp(join(tmpdir(), 'korvand-site-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  await cp(siteDir, dir, {
    recursive: true,
    filter: (path) => !path.endsWith('korvand.wasm'),
  });
  const site = await serveSite({ dir });
  t.after(() => site.server.close());
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(`${site.url}?mute`);
  await waitFor(page, 'the loading line telling the failure', () =>
    document.getElementById('loading').textContent.startsWith('The game could not be loaded'),
  );
  assert.equal(
    await page.textContent('#loading'),
    'The game could not be loaded: korvand.wasm answered 404',
  );
  assert.equal(await page.isVisible('#loading'), true);
});

// Every module the page's scripts import, at any depth, is asked for by the
// page itself at once; one left out would be fetched only when the module
// importing it has come, a round trip later.
test('the page asks at once for every module of its scripts', { skip }, async () => {
  const html = await readFile(join(siteDir, 'index.html'), 'utf8');
  const preloaded = new Set(
    [...html.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)].map((match) => match[1]),
  );
  const scripts = [...html.matchAll(/<script type="module" src="([^"]+)">/g)].map((m) => m[1]);
  const graph = new Set();
  const visit = async (name) => {
    if (graph.has(name)) return;
    graph.add(name);
    const text = await readFile(join(siteDir, name), 'utf8');
    for (const [, imported] of text.matchAll(/^import [^;]*? from '\.\/([^']+)';/gms))
      await visit(imported);
  };
  for (const script of scripts) await visit(script);
  assert.deepEqual([...preloaded].sort(), [...graph].sort());
});
