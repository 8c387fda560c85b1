// The page's figures for docs/performance.md, measured in Debian's headless
// Chromium against the site that make web built. It prints; nothing passes
// or fails. Run: node bench/measure-web.mjs (after make web-test, which
// installs tests/web's packages). STARTS (default 9) first screens are
// timed; the busy share is taken over WINDOW seconds (default 10) of play,
// BUSY_RUNS times (default 5) each way, each run in a fresh page, beside a
// blank page's; LINK_RUNS (default 5) loads each over an emulated 4G link
// (the title, and the site's files alone) and online then offline.
import { readdir, readFile } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { serveSite, launchBrowser, siteDir } from '../tests/web/site_server.mjs';
import { openPage, startPlaying, waitForAnswer } from '../tests/web/page_driver.mjs';

const STARTS = Number(process.env.STARTS ?? 9);
const WINDOW = Number(process.env.WINDOW ?? 10);
const BUSY_RUNS = Number(process.env.BUSY_RUNS ?? 5);
const LINK_RUNS = Number(process.env.LINK_RUNS ?? 5);
// An emulated 4G link as Lighthouse's mobile runs take it: 150 ms of round
// trip, 1.6 Mbit/s down and 750 kbit/s up, 90 % of each as DevTools gives.
const LINK_4G = {
  offline: false,
  latency: 150,
  downloadThroughput: (1.6 * 1000 * 1000 * 0.9) / 8,
  uploadThroughput: (750 * 1000 * 0.9) / 8,
};
const FRAME_MILLIS = 100; // 10 frames a second

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const spread = (values, unit = 'ms', digits = 1) =>
  `median ${median(values).toFixed(digits)} ${unit} ` +
  `(${Math.min(...values).toFixed(digits)} to ${Math.max(...values).toFixed(digits)} ${unit})`;
// The figures of a shared machine are noisy: each comes with its load.
const load = () => `load average ${loadavg()[0].toFixed(2)}`;

// Every file the page loads, as a static host sends it compressed.
async function transferSize() {
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  for (const name of (await readdir(siteDir)).sort()) {
    const body = await readFile(join(siteDir, name));
    const sizes = [
      body.length,
      gzipSync(body, { level: 9 }).length,
      brotliCompressSync(body).length,
    ];
    console.log(`  ${name.padEnd(20)} ${sizes.map(kilobytes).join('  ')}`);
    raw += sizes[0];
    gzip += sizes[1];
    brotli += sizes[2];
  }
  console.log(
    `site: ${kilobytes(raw)} as files, ${kilobytes(gzip)} gzip -9 (${gzip} bytes; goal below ` +
      `300 KB: ${gzip < 300 * 1000 ? 'met' : 'NOT met'}), ${kilobytes(brotli)} brotli`,
  );
}

// A page with nothing of the game in it: an empty document, or where asked
// one holding a focused canvas of the game's size alone.
async function blankPage(browser, withCanvas) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.setContent(
    withCanvas ? '<canvas tabindex="0" width="1040" height="650"></canvas>' : '<p></p>',
  );
  if (withCanvas) await page.focus('canvas');
  return { context, page };
}

async function emulate(page, conditions) {
  const session = await page.context().newCDPSession(page);
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', conditions);
  return session;
}

// Over the emulated 4G link, each load in a fresh context: the navigation's
// start to the title drawn by the game on the canvas; every file of the site
// fetched at once from a page of the same origin that holds nothing else
// (the game's icon shown as a document), from the first request to the last
// byte; and that page's own load.
async function overTheLink(browser, url, how) {
  const names = (await readdir(siteDir)).sort();
  const title = [];
  const files = [];
  const blank = [];
  for (let run = 0; run < LINK_RUNS; ++run) {
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const page = await context.newPage();
      await emulate(page, LINK_4G);
      await page.goto(`${url}?mute&probe`, { waitUntil: 'commit' });
      await page.waitForFunction(() => (window.korvand?.painted() ?? null) !== null, null, {
        timeout: 0,
      });
      title.push(await page.evaluate(() => window.korvand.painted()));
      await context.close();
    }
    {
      const context = await browser.newContext();
      const page = await context.newPage();
      await emulate(page, LINK_4G);
      await page.goto(`${url}korvand.svg`);
      blank.push(
        await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd),
      );
      files.push(
        await page.evaluate(async (names) => {
          const start = performance.now();
          await Promise.all(
            names.map((name) => fetch(name, { cache: 'no-store' }).then((r) => r.arrayBuffer())),
          );
          return performance.now() - start;
        }, names),
      );
      await context.close();
    }
  }
  const ratio = median(title) / median(files);
  console.log(
    `over emulated 4G (150 ms, 1.6 Mbit/s), the files ${how}, ${LINK_RUNS} loads each: the title drawn ` +
      `${spread(title)}; the site's ${names.length} files alone ${spread(files)}; ` +
      `title / files ${ratio.toFixed(2)} (goal at most 1.5: ${ratio <= 1.5 ? 'met' : 'NOT met'}); ` +
      `the icon alone as a page loaded ${spread(blank)}, ${load()}`,
  );
}

// The title online (nothing cached, the network unthrottled), then with the
// network cut, served by the service worker the first load installed.
async function offlineLoads(browser, url) {
  const online = [];
  const offline = [];
  for (let run = 0; run < LINK_RUNS; ++run) {
    const { context, page } = await openPage(browser, url, { query: '?mute' });
    await page.waitForFunction(() => window.korvand.painted() !== null);
    online.push(await page.evaluate(() => window.korvand.painted()));
    await waitForAnswer(
      page,
      'an active service worker',
      async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated',
    );
    await context.setOffline(true);
    await page.reload({ waitUntil: 'commit' });
    await page.waitForFunction(() => (window.korvand?.painted() ?? null) !== null, null, {
      timeout: 0,
    });
    offline.push(await page.evaluate(() => window.korvand.painted()));
    await context.close();
  }
  const ratio = median(offline) / median(online);
  console.log(
    `the title online ${spread(online)}, offline ${spread(offline)}: offline / online ` +
      `${ratio.toFixed(2)} (goal at most 2: ${ratio <= 2 ? 'met' : 'NOT met'}), ${load()}`,
  );
}

// From the navigation's start to the module's first picture (the title),
// and to that picture drawn on the canvas (by the game worker), each in a
// fresh context, so nothing comes from a cache.
async function firstScreen(browser, url) {
  const shown = [];
  const painted = [];
  for (let i = 0; i < STARTS; ++i) {
    const { context, page } = await openPage(browser, url, { query: '?mute' });
    await page.waitForFunction(() => window.korvand.painted() !== null);
    const times = await page.evaluate(() => [window.korvand.shows()[0], window.korvand.painted()]);
    shown.push(times[0]);
    painted.push(times[1]);
    await context.close();
  }
  console.log(
    `first screen of ${STARTS} starts: shown by the module ${spread(shown)}; ` +
      `drawn on the canvas ${spread(painted)}`,
  );
}

// The renderer's busy time (Chromium's TaskDuration) for the page's main
// thread over the window's wall time.
async function busyShare(page, withKeys) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const taskSeconds = async () =>
    (await session.send('Performance.getMetrics')).metrics.find(
      (metric) => metric.name === 'TaskDuration',
    ).value;
  const busyBefore = await taskSeconds();
  const wallBefore = performance.now();
  const keys = ['ArrowRight', 'ArrowLeft', 'ArrowUp', 'F10'];
  for (let i = 0; performance.now() - wallBefore < WINDOW * 1000; ++i) {
    if (withKeys) await page.keyboard.press(keys[i % keys.length]);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const share = ((await taskSeconds()) - busyBefore) / ((performance.now() - wallBefore) / 1000);
  await session.detach();
  return share;
}

// Each frame's lateness against the pace: the frames of a whole game, from
// the first picture of play to the game-over screen.
async function framesOnTime(page) {
  const from = await page.evaluate(() => window.korvand.shows().at(-1));
  await page.waitForFunction(() => window.korvand.screen() === 'game-over', null, {
    timeout: 0,
    polling: 500,
  });
  const shows = await page.evaluate(
    (start) => window.korvand.shows().filter((t) => t >= start),
    from,
  );
  const gaps = shows.slice(1, -1).map((t, i) => t - shows[i]);
  const late = gaps.filter((gap) => gap > FRAME_MILLIS * 1.1).length;
  const early = gaps.filter((gap) => gap < FRAME_MILLIS * 0.9).length;
  console.log(
    `frames of a whole game: ${gaps.length + 1} pictures; gaps median ` +
      `${median(gaps).toFixed(1)} ms, ${Math.min(...gaps).toFixed(1)} to ${Math.max(...gaps).toFixed(1)} ms; ` +
      `${gaps.length - late - early} of ${gaps.length} within 10 % of ${FRAME_MILLIS} ms ` +
      `(${late} late, ${early} early)`,
  );
}

// From F10's key event to the launch tone's start in the schedule and to
// the worklet's first sounding sample, both on the page's game clock.
async function keyToTone(page) {
  await page.evaluate(() => {
    window.keyTimes = [];
    window.addEventListener('keydown', () => window.keyTimes.push(window.korvand.gameTime()), true);
  });
  const queued = [];
  const heard = [];
  for (let shot = 0; shot < 5; ++shot) {
    const before = (await page.evaluate(() => window.korvand.tones())).length;
    await page.waitForFunction(() => window.korvand.rows()[22].includes('\u256c'));
    await page.keyboard.press('F10');
    await page.waitForFunction(
      (count) =>
        window.korvand
          .tones()
          .slice(count)
          .some((t) => t.hz === 50),
      before,
    );
    await page.waitForTimeout(400);
    const { keyAt, toneAt, onsets } = await page.evaluate(async (count) => {
      const tap = await window.korvand.audioTap();
      return {
        keyAt: window.keyTimes.at(-1),
        toneAt: window.korvand
          .tones()
          .slice(count)
          .find((t) => t.hz === 50).at,
        onsets: tap ? tap.onsets : [],
      };
    }, before);
    queued.push((toneAt - keyAt) * 1000);
    const onset = onsets.find((at) => at >= toneAt - 0.001);
    if (onset !== undefined) heard.push((onset - keyAt) * 1000);
  }
  console.log(
    `key to tone: queued after median ${median(queued).toFixed(1)} ms ` +
      `(${Math.max(...queued).toFixed(1)} ms at most); first sounding sample after median ` +
      `${heard.length ? median(heard).toFixed(1) : '?'} ms (${heard.length} of ${queued.length} shots; ` +
      `the context's own output latency is included as it reports it)`,
  );
}

const { server, url } = await serveSite();
const browser = await launchBrowser();
try {
  await transferSize();
  await firstScreen(browser, url);
  await overTheLink(browser, url, 'sent as they are');
  {
    const compressing = await serveSite({ gzip: true });
    await overTheLink(browser, compressing.url, 'compressed on the way (gzip)');
    compressing.server.close();
  }
  await offlineLoads(browser, url);
  const ways = [
    { name: 'muted, no keys', query: '?mute&fps=10', withKeys: false },
    { name: 'with sound, no keys', query: '?fps=10', withKeys: false },
    { name: 'muted, a key every 100 ms', query: '?mute&fps=10', withKeys: true },
  ];
  for (const { name, query, withKeys } of ways) {
    const shares = [];
    for (let run = 0; run < BUSY_RUNS; ++run) {
      const { context, page } = await openPage(browser, url, { query });
      await startPlaying(page); // its first key starts the sound
      shares.push((await busyShare(page, withKeys)) * 100);
      await context.close();
    }
    const blank = [];
    for (let run = 0; run < BUSY_RUNS; ++run) {
      const { context, page } = await blankPage(browser, withKeys);
      blank.push((await busyShare(page, withKeys)) * 100);
      await context.close();
    }
    console.log(
      `main thread busy during play at 10 fps, ${name}: ${spread(shares, '%', 3)} of ` +
        `${BUSY_RUNS} runs; a blank page${withKeys ? ' with a focused canvas, the same keys' : ''} ` +
        `${spread(blank, '%', 3)}, ${load()}`,
    );
  }
  {
    const { context, page } = await openPage(browser, url, { query: '?fps=10' });
    await startPlaying(page); // its first key starts the sound
    await keyToTone(page);
    await context.close();
  }
  {
    const { context, page } = await openPage(browser, url, { query: '?fps=10' });
    await startPlaying(page);
    await framesOnTime(page);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
