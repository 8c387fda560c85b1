// The page installed and played without a network: its manifest and icons,
// the service worker that keeps the site's files (and only those) in a
// cache of the build's own, a load with the network cut that plays a whole
// game, and a new build whose cache replaces the old one whole.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, readdir, readFile, appendFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { chromium } from 'playwright-core';
import { serveSite, launchBrowser, siteBuilt, siteDir } from './site_server.mjs';
import { openPage, screenIs, startPlaying, waitFor, waitForAnswer } from './page_driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const skip = siteBuilt ? false : `the site is not built in ${siteDir} (make web)`;
let browser;
before(async () => {
  if (!skip) browser = await launchBrowser();
});
after(() => browser?.close());

// Every file of the built site but the worker itself: what its cache holds.
const siteFiles = async (dir) =>
  (await readdir(dir)).filter((name) => name !== 'service_worker.js').sort();

// Waits until the page's origin has an active service worker, which has
// kept every file of its build.
const workerActive = (page) =>
  waitForAnswer(page, 'an active service worker', async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration?.active?.state === 'activated';
  });

// The caches of the page's origin, each with the paths it keeps.
const cachesOf = (page) =>
  page.evaluate(async () => {
    const all = {};
    for (const name of await caches.keys()) {
      const requests = await (await caches.open(name)).keys();
      all[name] = requests.map((request) => new URL(request.url).pathname).sort();
    }
    return all;
  });

// Each test its own copy of the site on its own server, so that it can be
// rebuilt and the network cut (`network.cut`); `seen` lists the paths the
// server was asked for.
async function servedCopy(t) {
  const dir = await mkdtemp(join(tmpdir(), 'korvand-site-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  await cp(siteDir, dir, { recursive: true });
  const seen = [];
  const network = { cut: false };
  const site = await serveSite({ dir, seen: (path) => seen.push(path), cut: () => network.cut });
  t.after(() => site.server.close());
  return { dir, seen, network, ...site };
}

// The size a PNG file gives in its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'a PNG file');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// Installing needs a profile of its own: a test's usual context is
// incognito, where Chromium installs nothing.
test("the page can be installed: a manifest, icons drawn from the game's", { skip }, async (t) => {
  const { dir, url } = await servedCopy(t);
  const profile = await mkdtemp(join(tmpdir(), 'korvand-profile-'));
  t.after(() => rm(profile, { recursive: true, force: true }));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KORVAND_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox'],
  });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${url}?mute`);
    await workerActive(page);
    const cdp = await context.newCDPSession(page);
    const read = await cdp.send('Page.getAppManifest');
    assert.deepEqual(read.errors, []);
    const manifest = JSON.parse(read.data);
    assert.equal(manifest.name, 'Kor-Vand');
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
    assert.equal(manifest.orientation, 'any');
    // Chromium's own judgement of whether the page can be installed.
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    // The icons: the game's drawing as it is, and drawn at the sizes named.
    const svg = await readFile(join(here, '..', '..', 'data', 'korvand.svg'));
    for (const icon of manifest.icons) {
      const bytes = await readFile(join(dir, icon.src));
      if (icon.type === 'image/svg+xml') assert.deepEqual(bytes, svg);
      else assert.deepEqual(pngSize(bytes), icon.sizes.split('x').map(Number), icon.src);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('with the network cut, a second load plays a whole game', { skip }, async (t) => {
  const { dir, seen, network, url } = await servedCopy(t);
  // A faster pace, so that the whole game is short.
  const { context, page, errors } = await openPage(browser, url, { query: '?fps=60' });
  try {
    await workerActive(page);
    await page.reload();
    await waitFor(page, 'the page kept by its worker', () => navigator.serviceWorker.controller);
    // The board's addresses on the same origin go to the network, never
    // answered from the cache nor kept in it.
    for (const path of ['/api/games', '/board/']) {
      const before = seen.filter((asked) => asked === path).length;
      const status = await page.evaluate((path) => fetch(path).then((r) => r.status), path);
      assert.equal(status, 404, `${path} as the server answers it`);
      assert.equal(seen.filter((asked) => asked === path).length, before + 1, `${path} asked`);
    }
    const kept = Object.entries(await cachesOf(page));
    assert.equal(kept.length, 1, 'one cache');
    const files = await siteFiles(dir);
    assert.deepEqual(
      kept[0][1],
      files.map((name) => `/${name}`),
      "the cache holds the site's files and nothing else",
    );

    // Cut: the browser offline, and the server answering nothing, so that
    // whatever was asked for past the browser's cut is seen there, and fails.
    await context.setOffline(true);
    network.cut = true;
    const asked = seen.length;
    await page.reload();
    await waitFor(page, 'the title, loaded without a network', () =>
      window.korvand?.rows()[21].includes('P R E S S'),
    );
    await startPlaying(page);
    // A shot: the sound's worklet and module came from the cache too.
    await waitFor(page, 'the sight armed', () => window.korvand.rows()[22].includes('\u256c'));
    await page.keyboard.press('F10');
    await waitFor(page, 'the launch tone', () => window.korvand.tones().some((t) => t.hz === 50));
    await waitForAnswer(page, 'the launch tone heard from the worklet', async () => {
      const launch = window.korvand.tones().find((t) => t.hz === 50);
      const tap = await window.korvand.audioTap();
      return tap !== null && tap.onsets.some((at) => Math.abs(at - launch.at) < 0.1);
    });
    await screenIs(page, 'game-over');
    // The browser's own look for a new worker goes out whatever the page's
    // network; nothing else did.
    assert.deepEqual(
      seen.slice(asked).filter((path) => path !== '/service_worker.js'),
      [],
      'nothing the page asked for reached the server',
    );
    const board = await page.evaluate(() =>
      fetch('/api/games').then(
        () => 'answered',
        () => 'failed',
      ),
    );
    assert.equal(board, 'failed', 'the board is not answered from the cache');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

const rebuild = (dir) =>
  promisify(execFile)(process.env.KORVAND_CMAKE ?? 'cmake', [
    `-DSITE=${dir}`,
    `-DTEMPLATE=${join(here, '..', '..', 'hosts', 'web', 'page', 'service_worker.js')}`,
    '-P',
    join(here, '..', '..', 'hosts', 'web', 'site_build.cmake'),
  ]);

const LATER = '/* a later build */';
const styleSheet = (page) => page.evaluate(() => fetch('page.css').then((r) => r.text()));

test("a new build's cache replaces the old one whole", { skip }, async (t) => {
  const { dir, network, url } = await servedCopy(t);
  const first = await openPage(browser, url);
  const { context } = first;
  try {
    await workerActive(first.page);
    // The page as the worker serves it, as at any later visit.
    await first.page.reload();
    await waitFor(
      first.page,
      'the page kept by its worker',
      () => navigator.serviceWorker.controller,
    );
    const [oldCache] = Object.keys(await cachesOf(first.page));

    await appendFile(join(dir, 'page.css'), `\n${LATER}\n`);
    await rebuild(dir);
    // A page open since before the new build asks for it: the new build is
    // fetched whole beside the old one, while the pages already open keep
    // the old build's files.
    const second = await context.newPage();
    await second.goto(url);
    // As the browser asks after a navigation, at once.
    await second.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await waitForAnswer(
      second,
      'the new build installed and waiting',
      async () => (await navigator.serviceWorker.getRegistration()).waiting?.state === 'installed',
    );
    const both = await cachesOf(second);
    assert.equal(Object.keys(both).length, 2, 'the old cache and the new one');
    const [newCache] = Object.keys(both).filter((name) => name !== oldCache);
    assert.ok(!(await styleSheet(first.page)).includes(LATER), 'an old page keeps the old files');
    assert.ok(!(await styleSheet(second)).includes(LATER), 'its pages too, until all are gone');

    // With no page of the old build open, the next one is of the new build
    // alone, the old cache gone.
    await first.page.close();
    await second.close();
    const third = await context.newPage();
    await third.goto(url);
    await waitForAnswer(
      third,
      `the new build's cache alone (${newCache})`,
      async (name) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === name && navigator.serviceWorker.controller;
      },
      newCache,
    );
    await context.setOffline(true);
    network.cut = true;
    assert.ok((await styleSheet(third)).includes(LATER), "the new build's files, kept");
    assert.deepEqual(first.errors, []);
  } finally {
    await context.close();
  }
});

// A file changed after the build (a deploy under way) is none of the
// build's: nothing is kept, and the page plays on from the network.
test('a site whose files are not all of one build is not kept', { skip }, async (t) => {
  const { dir, url } = await servedCopy(t);
  await appendFile(join(dir, 'page.css'), `\n${LATER}\n`);
  const { context, page, errors } = await openPage(browser, url, {
    init: {
      script: () => {
        window.workerStates = [];
        const register = ServiceWorkerContainer.prototype.register;
        ServiceWorkerContainer.prototype.register = async function (...args) {
          const registration = await register.apply(this, args);
          const worker = registration.installing;
          window.workerStates.push(worker.state);
          worker.addEventListener('statechange', () => window.workerStates.push(worker.state));
          return registration;
        };
      },
    },
  });
  try {
    await waitFor(page, 'the worker refused', () => window.workerStates.at(-1) === 'redundant');
    const states = await page.evaluate(() => window.workerStates);
    assert.ok(!states.includes('activated'), states.join(' '));
    assert.deepEqual(await cachesOf(page), {});
    await startPlaying(page);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
