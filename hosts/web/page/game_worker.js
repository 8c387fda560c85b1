// The game worker: the game's module runs here, off the page's thread, and
// draws its cells on the canvas the page handed over (or, where a canvas
// cannot be handed over, the page draws them). The page sends the keys, the
// hidden tab's pauses and the player's answers; the worker sends back each
// picture's changed cells, the tones and the notices.
import createKorvand from './korvand.js';
import { createCellPainter } from './cell_painter.js';
import { CellStore } from './cell_store.js';
import { GameClock } from './game_clock.js';
import { ToPage, ToWorker, changesFromMemory } from './protocol.js';

let painter = null;
let painted = false;
let query = '';
let pageOrigin = 0;
const inputQueue = [];
const encoder = new TextEncoder();
let wakeModule = null;
let waitTimer = null;
let resume = null; // wakes the module from a notice: the fatal report or the end
let offeredReplay = null; // a replay file the player handed over: { name, bytes }
// korvand.wasm as the page fetched it, or null where the page could not.
let takeModuleBytes;
const moduleBytes = new Promise((resolve) => {
  takeModuleBytes = resolve;
});

// The page's clock, read here: the worker's own starts at another origin.
const pageMillis = () => performance.timeOrigin + performance.now() - pageOrigin;
const clock = new GameClock(pageMillis);

function wake() {
  if (wakeModule === null || clock.hidden) return;
  clearTimeout(waitTimer);
  const wakeUp = wakeModule;
  wakeModule = null;
  wakeUp();
}

function resumeModule(value) {
  const wakeUp = resume;
  resume = null;
  if (wakeUp) wakeUp(value);
  return wakeUp !== null;
}

// The module's calls (hosts/web/page_bridge.cpp).
const bridge = {
  show(heap, cellsAddress, changedAddress, count, row, col, visible, name) {
    const changes = changesFromMemory(heap, cellsAddress, changedAddress, count);
    const cursor = { row, col, visible };
    if (painter) {
      painter.update(changes, cursor);
      if (!painted) postMessage({ type: ToPage.PAINTED, at: pageMillis() });
      painted = true;
    }
    postMessage({ type: ToPage.PICTURE, changes, cursor, name, at: pageMillis() }, [
      changes.buffer,
    ]);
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
    postMessage({ type: ToPage.FATAL, text });
  },
  // The program's end: resumed with 1 to play again, 0 to show a replay.
  awaitNextRun(wakeUp) {
    resume = wakeUp;
    postMessage({ type: ToPage.ENDED });
  },
  keepGame: (score, frames, options, replay, run) =>
    postMessage({ type: ToPage.KEPT, score, frames, options, replay, run }),
  offeredReplaySize: () => (offeredReplay ? offeredReplay.bytes.length : -1),
  takeOfferedReplay(heap, address, size, writeName) {
    heap.set(offeredReplay.bytes.subarray(0, size), address);
    writeName(offeredReplay.name);
    offeredReplay = null;
  },
  showingReplay: (showing) => postMessage({ type: ToPage.SHOWING_REPLAY, showing }),
  replayPaused: (paused) => postMessage({ type: ToPage.REPLAY_PAUSED, paused }),
  tell: (text) => postMessage({ type: ToPage.TELL, text }),
  tone: (start, length, frequency) => postMessage({ type: ToPage.TONE, start, length, frequency }),
  soundStop: (at) => postMessage({ type: ToPage.SOUND_STOP, at }),
  now: () => clock.millis() * 1000,
  timeOfDay: () => {
    const date = new Date();
    const seconds = (date.getHours() * 60 + date.getMinutes()) * 60 + date.getSeconds();
    return seconds * 1e6 + date.getMilliseconds() * 1000;
  },
  query: () => query,
};

// The module made from the bytes the page fetched (its loading line counts
// them), or from a fetch of its own where the page had none.
function instantiateWasm(imports, receiveInstance) {
  moduleBytes
    .then((bytes) =>
      bytes
        ? WebAssembly.instantiate(bytes, imports)
        : fetch(new URL('korvand.wasm', import.meta.url)).then((response) => {
            if (!response.ok) throw new Error(`korvand.wasm answered ${response.status}`);
            return WebAssembly.instantiateStreaming(response, imports);
          }),
    )
    .then(
      ({ instance, module }) => receiveInstance(instance, module),
      (error) => postMessage({ type: ToPage.LOAD_FAILED, why: error.message ?? String(error) }),
    );
  return {};
}

function receive(message) {
  switch (message.type) {
    case ToWorker.START:
      ({ query, pageOrigin } = message);
      clock.setState(message.clock);
      if (message.canvas) {
        painter = createCellPainter(
          message.canvas,
          (width, height) => new OffscreenCanvas(width, height),
          new CellStore(),
        );
        painter.setShowing(!clock.hidden);
      }
      // The module starts only now: its first picture needs the canvas.
      createKorvand({
        page: bridge,
        onAbort: (what) => postMessage({ type: ToPage.ABORT, what: String(what) }),
        instantiateWasm,
      });
      break;
    case ToWorker.MODULE_BYTES:
      takeModuleBytes(message.bytes);
      break;
    case ToWorker.RESIZE:
      painter.resize(message.cellWidth, message.cellHeight);
      break;
    case ToWorker.KEY:
      inputQueue.push(encoder.encode(message.text));
      wake();
      break;
    case ToWorker.CLOCK:
      clock.setState(message.clock);
      if (painter) painter.setShowing(!clock.hidden);
      wake();
      break;
    case ToWorker.PLAY_AGAIN:
      inputQueue.length = 0;
      resumeModule(1);
      break;
    case ToWorker.FATAL_SEEN:
      resumeModule(1);
      break;
    // The module reads it at its next wait, or at once when it waits for
    // the player at the end.
    case ToWorker.REPLAY_FILE:
      offeredReplay = { name: message.name, bytes: new Uint8Array(message.bytes) };
      if (!resumeModule(0)) wake();
      break;
    default:
      break;
  }
}
onmessage = ({ data }) => receive(data);
