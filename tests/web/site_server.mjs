// The site's files served on a free port of 127.0.0.1, as any static host
// serves them, and Debian's Chromium started headless to load them.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.KORVAND_SITE ?? join(here, '..', '..', 'build-web', 'site');
export const siteBuilt = existsSync(join(siteDir, 'index.html'));

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// `dir` the folder served; `gzip` sends every file compressed, as a host
// that compresses on the fly does, so its length is not known beforehand;
// `seen` is called with the path of each request; while `cut` says so, the
// server drops every connection at once, as a network that is down.
export async function serveSite({
  dir = siteDir,
  gzip = false,
  seen = () => {},
  cut = () => false,
} = {}) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    seen(path);
    if (cut()) {
      request.socket.destroy();
      return;
    }
    const file = join(dir, path === '/' ? 'index.html' : path);
    try {
      const body = await readFile(file);
      const type = TYPES[extname(file)] ?? 'application/octet-stream';
      if (gzip) {
        response.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip' });
        response.end(gzipSync(body));
      } else {
        response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length });
        response.end(body);
      }
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.KORVAND_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
  });
}
