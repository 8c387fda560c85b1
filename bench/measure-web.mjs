// The page's figures for docs/performance.md, measured in Debian's headless
// Chromium against the site that make web built. It prints; nothing passes
// or fails. Run: node bench/measure-web.mjs (after make web-test, which
// installs tests/web's packages). STARTS (default 9) first screens are
// timed; the busy share is taken over WINDOW seconds (default 10) of play,
// BUSY_RUNS times (default 5) each way, each run in a fresh page.
import { readdir, readFile } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { serveSite, launchBrowser, siteDir } from '../tests/web/site_server.mjs';
import { openPage, startPlaying } from '../tests/web/page_driver.mjs';

const STARTS = Number(process.env.STARTS ?? 9);
const WINDOW = Number(process.env.WINDOW ?? 10);
const BUSY_RUNS = Number(process.env.BUSY_RUNS ?? 5);
const FRAME_MILLIS = 100; // 10 frames a second

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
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
    `site: ${kilobytes(raw)} as files, ${kilobytes(gzip)} gzip -9, ${kilobytes(brotli)} brotli`,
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
  const spread = (values) =>
    `median ${median(values).toFixed(1)} ms ` +
    `(${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)} ms)`;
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
    console.log(
      `main thread busy during play at 10 fps, ${name}: median ` +
        `${median(shares).toFixed(3)} % of ${BUSY_RUNS} runs (${Math.min(...shares).toFixed(3)} to ` +
        `${Math.max(...shares).toFixed(3)} %), ${load()}`,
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
