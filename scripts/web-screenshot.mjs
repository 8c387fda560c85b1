// docs/web.png: the page in headless Chromium a moment into a game, taken
// from the site that make web built. Run: node scripts/web-screenshot.mjs
// (with tests/web's packages installed: cd tests/web && npm ci).
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite, launchBrowser } from '../tests/web/site_server.mjs';
import { openPage, startPlaying } from '../tests/web/page_driver.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { server, url } = await serveSite();
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser, url, { query: '?mute', viewport: { width: 960, height: 640 } });
  await startPlaying(page);
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => /Time\s+5[0-5]\b/.test(window.korvand.rows()[0]));
  await page.keyboard.press('F10');
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(root, 'docs', 'web.png') });
} finally {
  await browser.close();
  server.close();
}
