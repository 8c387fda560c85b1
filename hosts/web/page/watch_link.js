// A replay the page's address names, as a board's "watch" link does
// (/?replay=/api/games/ID/replay): fetched from the page's own server only,
// at most `largest` bytes, then shown as a replay file would be.
import { readBody } from './response_bytes.js';

// { name, bytes } of the replay, or { problem } in a line for the player.
export async function fetchWatched(address, location, largest) {
  let url;
  try {
    url = new URL(address, location.href);
  } catch {
    return { problem: 'The replay to watch is not an address.' };
  }
  if (url.origin !== location.origin)
    return { problem: `The replay to watch is not on this page's server (${url.origin}).` };
  const name = url.pathname;
  try {
    const response = await fetch(url, { credentials: 'omit', cache: 'no-store' });
    if (!response.ok)
      return { problem: `The replay ${name} cannot be had (status ${response.status}).` };
    const length = Number(response.headers.get('Content-Length') ?? 0);
    if (length > largest)
      return { problem: `${name} is too large to be a replay (${length} bytes).` };
    const bytes = await readBody(response, (received) => received <= largest);
    if (bytes === null)
      return { problem: `${name} is too large to be a replay (over ${largest} bytes).` };
    return { name, bytes };
  } catch (error) {
    return { problem: `The replay ${name} cannot be had (${error?.message ?? error}).` };
  }
}
