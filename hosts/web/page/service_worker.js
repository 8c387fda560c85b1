// The site kept for play without a network: every file of one build in a
// cache named by that build, fetched and checked against its SHA-256 as it
// is installed, and served from there. A new build gets a cache of its own,
// which replaces the old one whole once no page of the old build is open,
// so a page never runs with the files of another build. Nothing else the
// origin serves (the board's /api/ and /board/, any other address) is
// answered or kept here: those requests go to the network as if there
// were no worker.
'use strict';

// The build fills this line in (hosts/web/site_build.cmake): the build's
// name and each file with its SHA-256.
const SITE = { build: 'unbuilt', files: {} };

const PREFIX = 'korvand-site-';
const CACHE = PREFIX + SITE.build;
const scope = new URL(self.registration.scope);

// The site's file that `url` names, or null: only plain names within the
// worker's scope, the scope itself standing for index.html.
function siteFile(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return Object.hasOwn(SITE.files, name) ? name : null;
}

const hex = (digest) =>
  Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');

// One file fetched past the HTTP cache's stale copies and checked; a file
// that is not this build's (a deploy under way) fails the whole install,
// which the browser tries again at a later visit.
async function fetchChecked(name) {
  // index.html asked for as the scope itself: the address a static host
  // serves it at without a redirect.
  const url = name === 'index.html' ? scope : new URL(name, scope);
  const response = await fetch(url, { cache: 'no-cache' });
  if (!response.ok) throw new Error(`${name} answered ${response.status}`);
  const body = await response.clone().arrayBuffer();
  const digest = hex(await crypto.subtle.digest('SHA-256', body));
  if (digest !== SITE.files[name]) throw new Error(`${name} is not the file of this build`);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const names = Object.keys(SITE.files);
      const responses = await Promise.all(names.map(fetchChecked));
      // Nothing is kept until every file has come and checked.
      const cache = await caches.open(CACHE);
      await Promise.all(names.map((name, i) => cache.put(new URL(name, scope), responses[i])));
    })(),
  );
});

// Active once no page of the build before is open: the caches of other
// builds go.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = siteFile(new URL(event.request.url));
  if (name === null) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      const kept = await cache.match(new URL(name, scope));
      return kept ?? fetch(event.request);
    })(),
  );
});
