'use strict';
// The page around the game worker (game_worker.js, where the game's module
// runs and draws): it turns key events and touch buttons into the bytes a
// terminal sends, holds the game clock while the tab is hidden, keeps the
// cells of each picture for window.korvand and the aria-live top line,
// draws them itself where the canvas cannot go to the worker, passes the
// tones to the audio worklet and shows the game's notices. Each game played
// to its end goes to the hall of fame (hall_of_fame.js), listed as "Best
// games" with its replay to download; a replay file dropped on the page or
// chosen is handed to the worker, which shows it.
(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  // What an xterm sends for the keys the game reads.
  const KEY_BYTES = {
    F1: '\x1bOP', F10: '\x1b[21~', ArrowUp: '\x1b[A', ArrowDown: '\x1b[B',
    ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D', Home: '\x1b[H', End: '\x1b[F',
    Insert: '\x1b[2~', Delete: '\x1b[3~', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
    Enter: '\r', Backspace: '\x7f', Escape: '\x1b',
  };
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const replayButton = document.getElementById('replay');
  const muteButton = document.getElementById('mute');
  const message = document.getElementById('message');
  const best = document.getElementById('best');
  const bestButton = document.getElementById('best-button');
  const replayFile = document.getElementById('replay-file');
  // The largest file taken as a replay: hours of play, well within the module's memory.
  const LARGEST_REPLAY = 4 * 1024 * 1024;

  const chars = new Uint32Array(COLUMNS * ROWS).fill(32);
  const foregrounds = new Uint8Array(COLUMNS * ROWS).fill(7);
  const backgrounds = new Uint8Array(COLUMNS * ROWS);
  const blinks = new Uint8Array(COLUMNS * ROWS);
  let screenName = 'title';
  let ended = false;
  let showingReplay = false;
  let replayShown = false;  // the program that ended last showed a replay

  let onFatalKey = null;
  let onReplay = null;

  // The game clock: the page's monotonic clock less the time spent hidden.
  let pausedMillis = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  const gameMillisAt = (millis) => millis - pausedMillis;
  const gameMillis = () => gameMillisAt(hiddenSince ?? performance.now());

  const tones = [];
  const shows = [];
  let firstPainted = null;  // the page time when the first picture was drawn
  let audio = null;

  // The worker draws on the canvas where it can be handed over to it;
  // else the page draws each picture itself.
  const game = new Worker('game_worker.js');
  const handOver = typeof canvas.transferControlToOffscreen === 'function';
  const offscreen = handOver ? canvas.transferControlToOffscreen() : null;
  const painter = handOver ? {
    resize: (cellWidth, cellHeight) => game.postMessage({ type: 'resize', cellWidth, cellHeight }),
    update: () => {},
    setShowing: () => {},
  } : createCellPainter(canvas, (width, height) => {
    const image = document.createElement('canvas');
    image.width = width;
    image.height = height;
    return image;
  });
  game.postMessage({ type: 'start', canvas: offscreen, query: location.search.replace(/^\?/, ''),
    pageOrigin: performance.timeOrigin, pausedMillis, hiddenSince }, offscreen ? [offscreen] : []);

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    // Whole device pixels per cell, two high for one wide, so every edge is crisp.
    const unit = Math.max(1, Math.floor(Math.min(box.width * ratio / COLUMNS,
      box.height * ratio / (ROWS * 2))));
    canvas.style.width = `${(COLUMNS * unit) / ratio}px`;
    canvas.style.height = `${(ROWS * 2 * unit) / ratio}px`;
    painter.resize(unit, 2 * unit);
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

  function updateStatusLine() {
    const topLine = screenName === 'play' ? rowText(1).trim().replace(/\s+/g, ' ') : '';
    if (statusLine.textContent !== topLine) statusLine.textContent = topLine;
  }

  // A picture from the game: three numbers a changed cell (its index, its
  // character, its colours and blink as bytes, lowest first).
  function show({ changes, row, col, visible, name, at }) {
    let topLineChanged = false;
    for (let k = 0; k < changes.length; k += 3) {
      const i = changes[k];
      const colours = changes[k + 2];
      chars[i] = changes[k + 1];
      foregrounds[i] = colours & 0xff;
      backgrounds[i] = (colours >>> 8) & 0xff;
      blinks[i] = (colours >>> 16) & 0xff;
      topLineChanged ||= i < COLUMNS;
    }
    if (!handOver) {
      painter.update(changes, row, col, visible);
      firstPainted ??= performance.now();
    }
    if (name !== null) setScreenName(name);
    if (topLineChanged || name !== null) updateStatusLine();
    if (shows.length < 100000) shows.push(at);
  }

  function showNotice(text, withReplay) {
    noticeText.textContent = text;
    replayButton.hidden = !withReplay;
    notice.hidden = false;
    if (withReplay) replayButton.focus();
  }

  function reportFatal(text) {
    showNotice(`${text}\nHit any key to return to system`, false);
    onFatalKey = () => {
      onFatalKey = null;
      notice.hidden = true;
      game.postMessage({ type: 'resume', replay: false });
    };
  }

  function awaitReplay() {
    ended = true;
    setScreenName(screenName);
    const what = replayShown ? 'The replay has ended.' : 'The game has ended.';
    statusLine.textContent = what;
    showNotice(replayShown ? what : `${what} Thank you for playing.`, true);
    onReplay = () => {
      onReplay = null;
      ended = false;
      replayShown = false;
      notice.hidden = true;
      canvas.focus();
      game.postMessage({ type: 'resume', replay: true });
    };
  }

  // Input.
  function press(text) {
    game.postMessage({ type: 'key', text });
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
    // The page's own controls keep their keys (Tab reaches them); Escape
    // leaves the list of best games.
    if (event.target instanceof Element && event.target.closest('#best')) {
      if (event.key === 'Escape') showBest(false);
      return;
    }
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
    }
    game.postMessage({ type: 'clock', pausedMillis, hiddenSince });
    painter.setShowing(!document.hidden);
  });

  // Lines for the player beside the game.
  function tell(text) {
    message.textContent = text;
    message.hidden = false;
    layout();
  }

  function forget() {
    if (message.hidden) return;
    message.hidden = true;
    layout();
  }

  const hallOfFame = createHallOfFame(() => window.localStorage, tell);
  let downloads = [];

  function listBest() {
    for (const url of downloads) URL.revokeObjectURL(url);
    downloads = [];
    const body = best.querySelector('tbody');
    body.replaceChildren();
    const kept = hallOfFame.kept();
    for (const { rank, score, ended: date, frames, replay } of kept) {
      const row = body.insertRow();
      for (const value of [rank, score, date, frames]) row.insertCell().textContent = String(value);
      const link = document.createElement('a');
      const url = URL.createObjectURL(new Blob([replay], { type: 'text/plain' }));
      downloads.push(url);
      link.href = url;
      link.download = `korvand-${date.replace(/[^0-9]+/g, '')}-${score}.replay`;
      link.textContent = 'Download';
      link.setAttribute('aria-label', `Download the replay of rank ${rank}`);
      row.insertCell().append(link);
    }
    document.getElementById('best-table').hidden = kept.length === 0;
    document.getElementById('best-empty').hidden = kept.length > 0;
  }

  function showBest(shown) {
    if (shown) listBest();
    best.hidden = !shown;
    bestButton.setAttribute('aria-expanded', String(shown));
    layout();
    if (shown) best.querySelector('a')?.focus();
    else canvas.focus();
  }

  bestButton.addEventListener('click', () => showBest(best.hidden));

  // A replay file, dropped or chosen: the worker reads it and shows it, or
  // says why it is none.
  function offerReplay(file) {
    if (!file) return;
    if (file.size > LARGEST_REPLAY) {
      tell(`${file.name} is too large to be a replay (${file.size} bytes)`);
      return;
    }
    file.arrayBuffer().then(
      (bytes) => game.postMessage({ type: 'replay-file', name: file.name, bytes }, [bytes]),
      (error) => tell(`${file.name} cannot be read (${error.message})`));
  }

  document.getElementById('replay-button').addEventListener('click', () => replayFile.click());
  replayFile.addEventListener('change', () => {
    offerReplay(replayFile.files[0]);
    replayFile.value = '';
  });
  const carriesFiles = (event) => event.dataTransfer && event.dataTransfer.types.includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    offerReplay(event.dataTransfer.files[0]);
  });

  function setShowingReplay(showing) {
    showingReplay = showing;
    document.getElementById('replay-help').hidden = !showing;
    document.getElementById('play-help').hidden = showing;
    if (!showing) return;
    replayShown = true;
    forget();
    onFatalKey = null;
    onReplay = null;
    ended = false;
    notice.hidden = true;
    setScreenName(screenName);
    canvas.focus();
  }

  game.onmessage = ({ data }) => {
    switch (data.type) {
      case 'picture': show(data); break;
      case 'painted': firstPainted = data.at; break;
      case 'tone': tone(data.start, data.length, data.frequency); break;
      case 'stop': soundStop(data.at); break;
      case 'fatal': reportFatal(data.text); break;
      case 'ended': awaitReplay(); break;
      case 'kept':
        hallOfFame.offer(data);
        if (!best.hidden) listBest();
        break;
      case 'showing-replay': setShowingReplay(data.showing); break;
      case 'tell': tell(data.text); break;
      case 'abort': showNotice(`korvand: ${data.what}`, false); break;
      default: break;
    }
  };
  game.onerror = (event) => showNotice(`korvand: the game stopped: ${event.message}`, false);

  window.addEventListener('resize', layout);
  layout();
  painter.setShowing(!document.hidden);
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
    // The hall of fame, best first: rank, score, ended, frames, options.
    scores: () => hallOfFame.kept().map(({ rank, score, ended: date, frames, options }) =>
      ({ rank, score, ended: date, frames, options })),
    // The replay text of the kept game at `rank` (from 1), or null.
    replay: (rank) => hallOfFame.kept()[rank - 1]?.replay ?? null,
    // Whether a replay is being shown.
    showingReplay: () => showingReplay,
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
    // The page time at which the first picture was drawn on the canvas.
    painted: () => firstPainted,
    gameTime: () => gameMillis() / 1000,
  };
})();
