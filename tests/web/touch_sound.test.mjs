// Sound on a touch screen, with the browser's autoplay policy on: audio
// may start only in a user activation, and a touch's pointerdown is none.
// The page's state is read through the DevTools protocol without a user
// gesture, since Playwright's own evaluate grants one and would hide a
// page that starts its audio at the wrong event.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { serveSite, siteBuilt, siteDir } from './site_server.mjs';
import { PATIENCE } from './page_driver.mjs';

const skip = siteBuilt ? false : `the site is not built in ${siteDir} (make web)`;

// `expression` evaluated in the page as no gesture of the player's.
async function read(cdp, expression) {
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', {
    expression,
    awaitPromise: true,
    returnByValue: true,
    userGesture: false,
  });
  assert.equal(exceptionDetails, undefined, JSON.stringify(exceptionDetails));
  return result.value;
}

// Polls `expression` until it is true, or fails naming `what`.
async function until(cdp, what, expression) {
  const end = Date.now() + PATIENCE;
  while (!(await read(cdp, expression))) {
    if (Date.now() > end) assert.fail(`waited ${PATIENCE / 1000} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('a tap starts the sound on a touch screen, and a shot is heard', { skip }, async () => {
  const site = await serveSite();
  const browser = await chromium.launch({
    executablePath: process.env.KORVAND_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--autoplay-policy=document-user-activation-required', '--no-sandbox'],
  });
  try {
    const context = await browser.newContext({
      hasTouch: true,
      isMobile: true,
      viewport: { width: 390, height: 844 },
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await page.goto(`${site.url}?probe`);
    await until(cdp, 'the title', `window.korvand?.rows()[21].includes('P R E S S')`);
    assert.equal(await read(cdp, 'window.korvand.audioTap()'), null, 'no sound before a tap');
    await page.tap('#screen');
    await until(cdp, 'the instructions', `window.korvand.screen() === 'instructions'`);
    await page.tap('#touch [data-key="Enter"]');
    await until(cdp, 'the playfield', `window.korvand.screen() === 'play'`);
    await page.tap('#touch [data-key="F10"]');
    await until(cdp, 'the launch tone', `window.korvand.tones().some((t) => t.hz === 50)`);
    const launch = await read(cdp, `window.korvand.tones().find((t) => t.hz === 50)`);
    await until(
      cdp,
      "the launch tone's onset in the worklet's output",
      `window.korvand.audioTap().then((tap) => tap !== null &&
        tap.onsets.some((at) => Math.abs(at - ${launch.at}) < 0.1))`,
    );
  } finally {
    await browser.close();
    site.server.close();
  }
});
