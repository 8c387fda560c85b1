// A second instance of the game's module, off the page's thread and apart
// from the one that plays, whose program never starts: it gives a kept
// replay's compact form and checks a shared link's text by playing its games
// again on a virtual clock (app/web/shared_link.cpp). Each request is
// { id, ask: 'compact' | 'check', bytes }; each answer { id, ok, text } or
// { id, failed } when the module itself failed.
import createKorvand from './korvand.js';

const module = createKorvand({ noInitialRun: true, page: {} });

// The NUL-ended text at `address` in the module's memory.
function textAt(korvand, address) {
  const heap = korvand.HEAPU8;
  const end = heap.indexOf(0, address);
  return new TextDecoder().decode(heap.subarray(address, end < 0 ? heap.length : end));
}

async function answer({ ask, bytes }) {
  const korvand = await module;
  const given = new Uint8Array(bytes);
  const address = korvand._korvand_shared_text(given.length);
  korvand.HEAPU8.set(given, address);
  const said =
    ask === 'compact' ? korvand._korvand_compact_replay() : korvand._korvand_check_shared();
  return { ok: korvand._korvand_shared_ok() === 1, text: textAt(korvand, said) };
}

// One at a time, in order: the module keeps one text and one answer.
let queue = Promise.resolve();
onmessage = ({ data }) => {
  queue = queue.then(() =>
    answer(data).then(
      (said) => postMessage({ id: data.id, ...said }),
      (error) => postMessage({ id: data.id, failed: String(error?.message ?? error) }),
    ),
  );
};
