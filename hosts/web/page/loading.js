// The game set loading as early as the page can: the first script of the
// page, so the game worker and the module's bytes (korvand.wasm, whose
// fetch the page's preload began) come side by side with the page's other
// scripts rather than one after another; and the line that says so, with
// the bytes counted where their size is known, until the module draws.
import { ToWorker } from './protocol.js';
import { readBody } from './response_bytes.js';

const line = document.getElementById('loading');
// The count is shown, not spoken: a screen reader hears that the game is
// loading once, not each step of it.
const count = document.getElementById('loading-count');
const MODULE = 'korvand.wasm';

const kilobytes = (bytes) => `${Math.round(bytes / 1024)} KB`;
function say(text) {
  if (line.hidden || count.textContent === text) return;
  count.textContent = text;
}

// The module's bytes, counted as they come. The length is the bytes' own
// only where the response is not compressed on its way.
async function fetchModule() {
  const response = await fetch(MODULE);
  if (!response.ok) throw new Error(`${MODULE} answered ${response.status}`);
  const length = Number(response.headers.get('Content-Length'));
  const total = !response.headers.has('Content-Encoding') && length > 0 ? length : null;
  const bytes = await readBody(response, (received) => {
    say(
      total !== null && received <= total
        ? ` ${kilobytes(received)} of ${kilobytes(total)} ` +
            `(${Math.floor((100 * received) / total)} %)`
        : ` ${kilobytes(received)}`,
    );
  });
  return bytes.buffer;
}

export const game = new Worker('game_worker.js', { type: 'module' });

// The bytes go to the worker as soon as they are all here; where the page
// could not fetch them the worker fetches them itself and says why it failed.
fetchModule().then(
  (bytes) => game.postMessage({ type: ToWorker.MODULE_BYTES, bytes }, [bytes]),
  () => game.postMessage({ type: ToWorker.MODULE_BYTES, bytes: null }),
);

// The module has drawn: the line goes, and the site is kept for play
// without a network (service_worker.js), its files fetched only now so
// that they never hold up the first screen.
export function loaded() {
  if (line.hidden) return;
  line.hidden = true;
  navigator.serviceWorker?.register('service_worker.js').catch(() => {
    // not kept: the page still plays online
  });
}

// The module could not start: the line says so and stays.
export function loadFailed(why) {
  line.textContent = `The game could not be loaded: ${why}`;
  line.hidden = false;
}
