'use strict';
// The page's glue around the game's module: it draws the cells the module
// hands over, turns key events and touch buttons into the bytes a terminal
// sends, keeps the game clock (held while the tab is hidden), wakes the
// module's waits and passes its tones to the audio worklet.
const KorvandPage = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_BYTES = 8;
  const BLINK_MILLIS = 267;
  // The display's sixteen colours, in its own order.
  const PALETTE = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
    '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55',
    '#ffffff'];
  // What an xterm sends for the keys the game reads.
  const KEY_BYTES = {
    F1: '\x1bOP', F10: '\x1b[21~', ArrowUp: '\x1b[A', ArrowDown: '\x1b[B',
    ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D', Home: '\x1b[H', End: '\x1b[F',
    Insert: '\x1b[2~', Delete: '\x1b[3~', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
    Enter: '\r', Backspace: '\x7f', Escape: '\x1b',
  };
  // Box-drawing characters as the weight of their arms (0 none, 1 single,
  // 2 double), left, right, up, down.
  const BOX_ARMS = {
    0x2500: '1100', 0x2502: '0011', 0x250c: '0101', 0x2510: '1001', 0x2514: '0110',
    0x2518: '1010', 0x251c: '0111', 0x2524: '1011', 0x252c: '1101', 0x2534: '1110',
    0x253c: '1111', 0x2550: '2200', 0x2551: '0022', 0x2552: '0201', 0x2553: '0102',
    0x2554: '0202', 0x2555: '2001', 0x2556: '1002', 0x2557: '2002', 0x2558: '0210',
    0x2559: '0120', 0x255a: '0220', 0x255b: '2010', 0x255c: '1020', 0x255d: '2020',
    0x255e: '0211', 0x255f: '0122', 0x2560: '0222', 0x2561: '2011', 0x2562: '1022',
    0x2563: '2022', 0x2564: '2201', 0x2565: '1102', 0x2566: '2202', 0x2567: '2210',
    0x2568: '1120', 0x2569: '2220', 0x256a: '2211', 0x256b: '1122', 0x256c: '2222',
  };
  const SHADES = { 0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75 };

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const replayButton = document.getElementById('replay');
  const muteButton = document.getElementById('mute');

  const chars = new Uint32Array(COLUMNS * ROWS).fill(32);
  const foregrounds = new Uint8Array(COLUMNS * ROWS).fill(7);
  const backgrounds = new Uint8Array(COLUMNS * ROWS);
  const blinks = new Uint8Array(COLUMNS * ROWS);
  const cursor = { row: 1, col: 1, visible: false };
  let screenName = 'title';
  let ended = false;
  let cellWidth = 8;
  let cellHeight = 16;
  let blinkHidden = false;
  let blinkTimer = null;

  const inputQueue = [];
  let wakeModule = null;
  let waitTimer = null;
  let onFatalKey = null;
  let onReplay = null;

  // The game clock: the page's monotonic clock less the time spent hidden.
  let pausedMillis = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  const gameMillisAt = (millis) => millis - pausedMillis;
  const gameMillis = () => gameMillisAt(hiddenSince ?? performance.now());

  const tones = [];
  const shows = [];
  let audio = null;

  // Drawing.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    // Whole device pixels per cell, two high for one wide, so every edge is crisp.
    const unit = Math.max(1, Math.floor(Math.min(box.width * ratio / COLUMNS,
      box.height * ratio / (ROWS * 2))));
    cellWidth = unit;
    cellHeight = 2 * unit;
    canvas.width = COLUMNS * cellWidth;
    canvas.height = ROWS * cellHeight;
    canvas.style.width = `${canvas.width / ratio}px`;
    canvas.style.height = `${canvas.height / ratio}px`;
    glyphs.clear();
    for (let i = 0; i < COLUMNS * ROWS; ++i) drawCell(i);
  }

  function drawBox(g, arms, x, y, thickness) {
    const middleX = x + Math.floor((cellWidth - thickness) / 2);
    const middleY = y + Math.floor((cellHeight - thickness) / 2);
    const [left, right, up, down] = [...arms].map(Number);
    const across = (from, to, weight) => {
      const offsets = weight === 2 ? [-thickness, thickness] : [0];
      for (const offset of offsets) g.fillRect(from, middleY + offset, to - from, thickness);
    };
    const upright = (from, to, weight) => {
      const offsets = weight === 2 ? [-thickness, thickness] : [0];
      for (const offset of offsets) g.fillRect(middleX + offset, from, thickness, to - from);
    };
    const reach = thickness * 2;
    if (left) across(x, middleX + (right ? 0 : reach) + thickness, left);
    if (right) across(middleX - (left ? 0 : reach * (right === 2 ? 1 : 0)), x + cellWidth, right);
    if (up) upright(y, middleY + (down ? 0 : reach) + thickness, up);
    if (down) upright(middleY - (up ? 0 : reach * (down === 2 ? 1 : 0)), y + cellHeight, down);
  }

  // Blocks, shades and lines as rectangles, so no font decides their shape;
  // drawn at the top left of `g`, a canvas of one cell.
  function drawGlyph(g, code) {
    const half = cellHeight / 2;
    switch (code) {
      case 0x2588: g.fillRect(0, 0, cellWidth, cellHeight); return;
      case 0x2584: g.fillRect(0, half, cellWidth, half); return;
      case 0x2580: g.fillRect(0, 0, cellWidth, half); return;
      case 0x258c: g.fillRect(0, 0, Math.ceil(cellWidth / 2), cellHeight); return;
      case 0x2590: {
        const left = Math.floor(cellWidth / 2);
        g.fillRect(left, 0, cellWidth - left, cellHeight);
        return;
      }
      default: break;
    }
    if (code in SHADES) {
      g.globalAlpha = SHADES[code];
      g.fillRect(0, 0, cellWidth, cellHeight);
      return;
    }
    if (code in BOX_ARMS) {
      drawBox(g, BOX_ARMS[code], 0, 0, Math.max(1, Math.round(cellWidth / 8)));
      return;
    }
    g.font = `${Math.round(cellHeight * 0.8)}px "DejaVu Sans Mono", "Liberation Mono", monospace`;
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillText(String.fromCodePoint(code), cellWidth / 2, half);
  }

  // Each glyph in each colour is drawn once per cell size, then copied:
  // text and paths cost far more than a copy at every frame.
  const glyphs = new Map();
  function glyphImage(code, colour) {
    const key = code * 16 + colour;
    let image = glyphs.get(key);
    if (image === undefined) {
      image = document.createElement('canvas');
      image.width = cellWidth;
      image.height = cellHeight;
      const g = image.getContext('2d');
      g.fillStyle = PALETTE[colour];
      drawGlyph(g, code);
      glyphs.set(key, image);
    }
    return image;
  }

  function drawCell(i) {
    const x = (i % COLUMNS) * cellWidth;
    const y = Math.floor(i / COLUMNS) * cellHeight;
    context2d.fillStyle = PALETTE[backgrounds[i]];
    context2d.fillRect(x, y, cellWidth, cellHeight);
    const hidden = blinks[i] && blinkHidden;
    if (!hidden && chars[i] !== 32) context2d.drawImage(glyphImage(chars[i], foregrounds[i]), x, y);
    if (cursor.visible && !blinkHidden && i === cursorIndex()) {
      context2d.fillStyle = PALETTE[foregrounds[i]];
      const height = Math.max(1, Math.round(cellHeight / 8));
      context2d.fillRect(x, y + cellHeight - 2 * height, cellWidth, height);
    }
  }

  const cursorIndex = () => (cursor.row - 1) * COLUMNS + (cursor.col - 1);

  function drawBlinking() {
    for (let i = 0; i < COLUMNS * ROWS; ++i) {
      if (blinks[i]) drawCell(i);
    }
    if (cursor.visible) drawCell(cursorIndex());
  }

  // The blink runs only while something blinks and the tab shows.
  function updateBlinkTimer() {
    const wanted = !document.hidden && (cursor.visible || blinks.includes(1));
    if (wanted && blinkTimer === null) {
      blinkTimer = setInterval(() => {
        blinkHidden = !blinkHidden;
        drawBlinking();
      }, BLINK_MILLIS);
    } else if (!wanted && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      blinkHidden = false;
    }
  }

  function rowText(row) {
    return String.fromCodePoint(...chars.subarray((row - 1) * COLUMNS, row * COLUMNS));
  }

  function setScreenName(name) {
    screenName = name;
    const shown = ended ? 'ended' : name;
    // An attribute set anew restyles the page even when its value is the same.
    if (document.body.dataset.screen !== shown) document.body.dataset.screen = shown;
  }

  // The module's calls (hosts/web/page_bridge.cpp).
  function show(heap, address, row, col, visible, name) {
    const words = new Uint32Array(heap.buffer, address, COLUMNS * ROWS * CELL_BYTES / 4);
    const oldCursor = cursorIndex();
    const cursorMoved = cursor.row !== row || cursor.col !== col || cursor.visible !== visible;
    Object.assign(cursor, { row, col, visible });
    if (cursorMoved) drawCell(oldCursor);
    for (let i = 0; i < COLUMNS * ROWS; ++i) {
      const at = address + i * CELL_BYTES;
      const character = words[2 * i];
      if (character !== chars[i] || heap[at + 4] !== foregrounds[i] ||
          heap[at + 5] !== backgrounds[i] || heap[at + 6] !== blinks[i]) {
        chars[i] = character;
        foregrounds[i] = heap[at + 4];
        backgrounds[i] = heap[at + 5];
        blinks[i] = heap[at + 6];
        drawCell(i);
      }
    }
    if (cursorMoved) drawCell(cursorIndex());
    setScreenName(name);
    const topLine = screenName === 'play' ? rowText(1).trim().replace(/\s+/g, ' ') : '';
    if (statusLine.textContent !== topLine) statusLine.textContent = topLine;
    updateBlinkTimer();
    if (shows.length < 100000) shows.push(performance.now());
  }

  function wake() {
    if (wakeModule === null || document.hidden) return;
    clearTimeout(waitTimer);
    const wakeUp = wakeModule;
    wakeModule = null;
    wakeUp();
  }

  function wait(micros, wakeUp) {
    wakeModule = wakeUp;
    if (micros >= 0) waitTimer = setTimeout(wake, Math.ceil(micros / 1000));
  }

  function takeInput(heap, address, capacity) {
    if (inputQueue.length === 0) return 0;
    const bytes = inputQueue.shift().subarray(0, capacity);
    heap.set(bytes, address);
    return bytes.length;
  }

  function showNotice(text, withReplay) {
    noticeText.textContent = text;
    replayButton.hidden = !withReplay;
    notice.hidden = false;
    if (withReplay) replayButton.focus();
  }

  function reportFatal(text, wakeUp) {
    showNotice(`${text}\nHit any key to return to system`, false);
    onFatalKey = () => {
      onFatalKey = null;
      notice.hidden = true;
      wakeUp();
    };
  }

  function awaitReplay(wakeUp) {
    ended = true;
    setScreenName(screenName);
    statusLine.textContent = 'The game has ended.';
    showNotice('The game has ended. Thank you for playing.', true);
    onReplay = () => {
      onReplay = null;
      ended = false;
      notice.hidden = true;
      inputQueue.length = 0;
      canvas.focus();
      wakeUp();
    };
  }

  // Input.
  function press(text) {
    inputQueue.push(new TextEncoder().encode(text));
    wake();
  }

  function bytesOfKey(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return null;
    if (event.key in KEY_BYTES) return KEY_BYTES[event.key];
    if ([...event.key].length === 1) return event.key;
    return null;
  }

  document.addEventListener('keydown', (event) => {
    startAudio();
    if (onFatalKey) {
      event.preventDefault();
      onFatalKey();
      return;
    }
    // The page's own controls keep their keys (Tab reaches them).
    if (ended || (event.target instanceof HTMLButtonElement && [' ', 'Enter'].includes(event.key)))
      return;
    const text = bytesOfKey(event);
    if (text === null) return;
    event.preventDefault();
    press(text);
  }, true);
  // Chromium opens its help on F1 unless the help event is refused too.
  window.addEventListener('help', (event) => event.preventDefault());

  for (const button of document.querySelectorAll('#touch button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      startAudio();
      if (onFatalKey) onFatalKey();
      else if (!ended) press(KEY_BYTES[button.dataset.key] ?? button.dataset.key);
    });
  }
  canvas.addEventListener('pointerdown', () => {
    startAudio();
    if (screenName === 'title' && !ended) press(' ');
  });
  replayButton.addEventListener('click', () => onReplay && onReplay());
  document.getElementById('touch').hidden =
    !(navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches);

  // Sound: the worklet renders the tones with its own copy of the game's
  // square-wave renderer; the context starts at the player's first key.
  function audioOffsetMicros() {
    const { context } = audio;
    const stamp = context.getOutputTimestamp();
    let heardAt = stamp.performanceTime;
    let contextSeconds = stamp.contextTime;
    if (!(heardAt > 0)) {
      heardAt = performance.now() + ((context.outputLatency || 0) + context.baseLatency) * 1000;
      contextSeconds = context.currentTime;
    }
    return (gameMillisAt(heardAt) - contextSeconds * 1000) * 1000;
  }

  function toWorklet(message) {
    if (!audio) return;
    if (audio.node) audio.node.port.postMessage({ ...message, offset: audioOffsetMicros() });
    else audio.pending.push(message);
  }

  function startAudio() {
    if (audio || params.has('mute') || typeof AudioContext === 'undefined') return;
    const context = new AudioContext({ latencyHint: 'interactive' });
    audio = { context, node: null, gain: context.createGain(), pending: [], taps: [] };
    audio.gain.gain.value = muteButton.getAttribute('aria-pressed') === 'true' ? 0 : 1;
    context.resume();
    Promise.all([context.audioWorklet.addModule('sound_worklet.js'),
      fetch('korvand_sound.wasm').then((response) => response.arrayBuffer())])
      .then(([, wasm]) => {
        const node = new AudioWorkletNode(context, 'korvand-square-wave',
          { numberOfInputs: 0, outputChannelCount: [1] });
        node.port.onmessage = (event) => {
          const reply = audio.taps.shift();
          if (reply) reply(event.data);
        };
        node.connect(audio.gain).connect(context.destination);
        node.port.postMessage({ type: 'start', wasm, offset: audioOffsetMicros() }, [wasm]);
        audio.node = node;
        for (const message of audio.pending.splice(0)) toWorklet(message);
      })
      .catch((error) => console.error('korvand: no sound:', error));
  }

  function tone(start, length, frequency) {
    if (params.has('mute')) return;
    tones.push({ hz: frequency, ms: length / 1000, at: start / 1e6 });
    toWorklet({ type: 'tone', start, length, frequency });
  }

  function soundStop(at) {
    toWorklet({ type: 'stop', at });
  }

  muteButton.addEventListener('click', () => {
    const muted = muteButton.getAttribute('aria-pressed') !== 'true';
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
    if (audio) audio.gain.gain.value = muted ? 0 : 1;
    canvas.focus();
  });
  if (params.has('mute')) {
    muteButton.disabled = true;
    muteButton.textContent = 'Sound off';
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      hiddenSince = performance.now();
      if (audio) audio.context.suspend();
    } else {
      if (hiddenSince !== null) pausedMillis += performance.now() - hiddenSince;
      hiddenSince = null;
      if (audio) audio.context.resume();
      wake();
    }
    updateBlinkTimer();
  });

  window.addEventListener('resize', layout);
  layout();
  canvas.tabIndex = 0;
  canvas.focus();

  // For tests and assistive tools.
  window.korvand = {
    rows: () => Array.from({ length: ROWS }, (_, i) => rowText(i + 1)),
    cell: (row, col) => {
      const i = (row - 1) * COLUMNS + (col - 1);
      return { ch: String.fromCodePoint(chars[i]), fg: foregrounds[i], bg: backgrounds[i],
        blink: blinks[i] === 1 };
    },
    tones: () => tones.map((entry) => ({ ...entry })),
    screen: () => (ended ? 'ended' : screenName),
    // The worklet's output over its last two seconds, and the game times (in
    // seconds) at which a tone began to sound.
    audioTap: () => new Promise((resolve) => {
      if (!audio || !audio.node) {
        resolve(null);
        return;
      }
      audio.taps.push(resolve);
      audio.node.port.postMessage({ type: 'tap' });
    }),
    // Page times (performance.now) of the pictures the module presented.
    shows: () => shows.slice(),
    gameTime: () => gameMillis() / 1000,
  };

  return {
    show, wait, takeInput, reportFatal, awaitReplay, tone, soundStop,
    now: () => gameMillis() * 1000,
    timeOfDay: () => {
      const date = new Date();
      const seconds = (date.getHours() * 60 + date.getMinutes()) * 60 + date.getSeconds();
      return seconds * 1e6 + date.getMilliseconds() * 1000;
    },
    query: () => location.search.replace(/^\?/, ''),
  };
})();

// The module's settings: it reports a failure of its own in the page.
var Module = {
  onAbort: (what) => {
    const notice = document.getElementById('notice');
    document.getElementById('notice-text').textContent = `korvand: ${what}`;
    notice.hidden = false;
  },
};
