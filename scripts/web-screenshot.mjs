// The page's screenshots, taken in headless Chromium from the site that make
// web built: the title and a moment into a game on a desktop window and on
// three phones (upright, sideways, and sideways with the browser's bars).
// Every one goes to OUT (default build-web/screenshots); the desktop game
// also to docs/web.png and the phone held sideways to docs/web-phone.png,
// the two the README shows. Run: node scripts/web-screenshot.mjs (with
// tests/web's packages installed: cd tests/web && npm ci).
import { mkdir, copyFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite, launchBrowser } from '../tests/web/site_server.mjs';
import { openPage, screenIs } from '../tests/web/page_driver.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = process.env.OUT ?? join(root, 'build-web', 'screenshots');
const VIEWS = [
  { name: 'desktop', viewport: { width: 960, height: 640 }, doc: 'web.png' },
  { name: 'phone-390x844', viewport: { width: 390, height: 844 }, touch: true },
  { name: 'phone-844x390', viewport: { width: 844, height: 390 }, touch: true, doc: 'web-phone.png' },
  { name: 'phone-844x340', viewport: { width: 844, height: 340 }, touch: true },
];

await mkdir(out, { recursive: true });
const { server, url } = await serveSite();
const browser = await launchBrowser();
try {
  for (const { name, viewport, touch = false, doc } of VIEWS) {
    const { context, page } = await openPage(browser, url, {
      query: '?mute',
      viewport,
      touch,
      scale: touch ? 3 : 1,
    });
    await page.screenshot({ path: join(out, `${name}-title.png`) });
    if (touch) {
      await page.tap('#screen');
      await page.tap('#touch [data-key="Enter"]');
    } else {
      await page.keyboard.press('a');
      await page.keyboard.press('Enter');
    }
    await screenIs(page, 'play');
    const key = touch ? (k) => page.tap(`#touch [data-key="${k}"]`) : (k) => page.keyboard.press(k);
    await key('ArrowRight');
    await page.waitForFunction(() => /Time\s+5[0-5]\b/.test(window.korvand.rows()[0]));
    await key('F10');
    // The torpedo a few rows up from the sight.
    await page.waitForFunction(() =>
      window.korvand.rows().slice(14, 20).some((row) => row.includes('\u2551')),
    );
    const play = join(out, `${name}-play.png`);
    await page.screenshot({ path: play });
    if (doc) await copyFile(play, join(root, 'docs', doc));
    await context.close();
    console.log(`${name}: ${name}-title.png, ${name}-play.png${doc ? `, docs/${doc}` : ''}`);
  }
} finally {
  await browser.close();
  server.close();
}
