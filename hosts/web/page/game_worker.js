'use strict';
// The game worker: the game's module runs here, off the page's thread, and
// draws its cells on the canvas the page handed over (or, where a canvas
// cannot be handed over, the page draws them). The page sends the keys, the
// hidden tab's pauses and the player's answers; the worker sends back each
// picture's changed cells, the tones and the notices.
const KorvandPage = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_BYTES = 8;

  let painter = null;
  let painted = false;
  let query = '';
  let pageOrigin = 0;
  const inputQueue = [];
  const encoder = new TextEncoder();
  let wakeModule = null;
  let waitTimer = null;
  let resume = null;  // wakes the module from a notice: the fatal report or the end
  let offeredReplay = null;  // a replay file the player handed over: { name, bytes }

  // The game clock as the page keeps it: the page's clock less the time the
  // tab was hidden. It never runs back, though the page's word of a hidden
  // tab arrives a moment after the tab hid.
  let pausedMillis = 0;
  let hiddenSince = null;
  let lastGameMillis = 0;
  const pageMillis = () => performance.timeOrigin + performance.now() - pageOrigin;
  function gameMillis() {
    lastGameMillis = Math.max(lastGameMillis, (hiddenSince ?? pageMillis()) - pausedMillis);
    return lastGameMillis;
  }

  function wake() {
    if (wakeModule === null || hiddenSince !== null) return;
    clearTimeout(waitTimer);
    const wakeUp = wakeModule;
    wakeModule = null;
    wakeUp();
  }

  function receive(message) {
    switch (message.type) {
      case 'start':
        ({ query, pageOrigin, pausedMillis, hiddenSince } = message);
        if (message.canvas) {
          painter = createCellPainter(message.canvas,
            (width, height) => new OffscreenCanvas(width, height));
          painter.setShowing(hiddenSince === null);
        }
        removeRunDependency('page');
        break;
      case 'resize': painter.resize(message.cellWidth, message.cellHeight); break;
      case 'key':
        inputQueue.push(encoder.encode(message.text));
        wake();
        break;
      case 'clock':
        ({ pausedMillis, hiddenSince } = message);
        if (painter) painter.setShowing(hiddenSince === null);
        wake();
        break;
      case 'resume': {
        if (message.replay) inputQueue.length = 0;
        const wakeUp = resume;
        resume = null;
        if (wakeUp) wakeUp(1);
        break;
      }
      // The module reads it at its next wait, or at once when it waits for
      // the player at the end.
      case 'replay-file': {
        offeredReplay = { name: message.name, bytes: new Uint8Array(message.bytes) };
        const wakeUp = resume;
        resume = null;
        if (wakeUp) wakeUp(0);
        else wake();
        break;
      }
      default: break;
    }
  }
  onmessage = ({ data }) => receive(data);

  // The module's calls (hosts/web/page_bridge.cpp).
  return {
    show(heap, address, changedAddress, count, row, col, visible, name) {
      const words = new Uint32Array(heap.buffer, address, COLUMNS * ROWS * CELL_BYTES / 4);
      const changed = new Uint16Array(heap.buffer, changedAddress, count);
      const changes = new Uint32Array(3 * count);
      for (let k = 0; k < count; ++k) {
        const i = changed[k];
        changes[3 * k] = i;
        changes[3 * k + 1] = words[2 * i];
        changes[3 * k + 2] = words[2 * i + 1];
      }
      if (painter) {
        painter.update(changes, row, col, visible);
        if (!painted) postMessage({ type: 'painted', at: pageMillis() });
        painted = true;
      }
      postMessage({ type: 'picture', changes, row, col, visible, name, at: pageMillis() },
        [changes.buffer]);
    },
    wait(micros, wakeUp) {
      wakeModule = wakeUp;
      if (micros >= 0) waitTimer = setTimeout(wake, Math.ceil(micros / 1000));
    },
    takeInput(heap, address, capacity) {
      if (inputQueue.length === 0) return 0;
      const bytes = inputQueue.shift().subarray(0, capacity);
      heap.set(bytes, address);
      return bytes.length;
    },
    reportFatal(text, wakeUp) {
      resume = wakeUp;
      postMessage({ type: 'fatal', text });
    },
    awaitReplay(wakeUp) {
      resume = wakeUp;
      postMessage({ type: 'ended' });
    },
    keepGame: (score, frames, options, replay) =>
      postMessage({ type: 'kept', score, frames, options, replay }),
    offeredReplaySize: () => (offeredReplay ? offeredReplay.bytes.length : -1),
    takeOfferedReplay(heap, address, size, writeName) {
      heap.set(offeredReplay.bytes.subarray(0, size), address);
      writeName(offeredReplay.name);
      offeredReplay = null;
    },
    showingReplay: (showing) => postMessage({ type: 'showing-replay', showing }),
    tell: (text) => postMessage({ type: 'tell', text }),
    tone: (start, length, frequency) => postMessage({ type: 'tone', start, length, frequency }),
    soundStop: (at) => postMessage({ type: 'stop', at }),
    now: () => gameMillis() * 1000,
    timeOfDay: () => {
      const date = new Date();
      const seconds = (date.getHours() * 60 + date.getMinutes()) * 60 + date.getSeconds();
      return seconds * 1e6 + date.getMilliseconds() * 1000;
    },
    query: () => query,
  };
})();

// The module loads at once but starts only when the page's start message
// has come (messages wait until this script has run); it reports a failure
// of its own in the page.
var Module = {
  onAbort: (what) => postMessage({ type: 'abort', what: String(what) }),
};
importScripts('cell_painter.js', 'korvand.js');
addRunDependency('page');
