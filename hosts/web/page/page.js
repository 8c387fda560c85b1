// The page around the game worker (game_worker.js, where the game's module
// runs and draws): it turns key events and touch buttons into the bytes a
// terminal sends, holds the game clock while the tab is hidden, keeps the
// cells of each picture for window.korvand and the aria-live top line,
// draws them itself where the canvas cannot go to the worker, passes the
// tones to the sound and shows the game's notices. Each game played to its
// end goes to the hall of fame, listed as "Best games"; a replay file
// dropped on the page or chosen is handed to the worker, which shows it.
// Any kept game and the game just ended can be shared as a link; a link
// opened is shown as a file is, then told as the game's check found it.
// A gamepad plays too (gamepad.js).
// Where a board is configured, the run so far can be sent to it.
import { BestGames } from './best_games.js';
import { BoardClient } from './board_client.js';
import { watchGamepads } from './gamepad.js';
import { createCellPainter } from './cell_painter.js';
import { CellStore } from './cell_store.js';
import { GameClock } from './game_clock.js';
import { localTimeText, openHallOfFame } from './hall_of_fame.js';
import { KEY_BYTES, bytesOfKey } from './keys.js';
import { game, loaded, loadFailed } from './loading.js';
import { PageState, runningState } from './page_state.js';
import { FRAGMENT, readReplayLink } from './replay_link.js';
import { SharePanel, checkLinkText, gameEnded, keptGamesFrom, replayLink } from './share_link.js';
import { COLUMNS, ROWS, ToPage, ToWorker } from './protocol.js';
import { Sound } from './sound.js';
import { fetchWatched } from './watch_link.js';

// The longest query the game's module takes whole (app/web/main.cpp): a
// longer one is not used at all, rather than cut where its end may be an option.
const LONGEST_QUERY = 16383;
const givenQuery = location.search.replace(/^\?/, '');
const queryFits = new TextEncoder().encode(givenQuery).length <= LONGEST_QUERY;
const query = queryFits ? givenQuery : '';
const params = new URLSearchParams(query);
// The page's local storage, or null where the browser refuses it to the page.
const pageStorage = (() => {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
})();
const element = (id) => document.getElementById(id);
const canvas = element('screen');
const stage = element('stage');
const statusLine = element('status');
const notice = element('notice');
const noticeText = element('notice-text');
const playAgainButton = element('play-again');
const muteButton = element('mute');
const message = element('message');
const bestButton = element('best-button');
const replayFile = element('replay-file');
const shareLastButton = element('share-last');
const pausedMark = element('paused');
// The largest file taken as a replay: hours of play, well within the module's memory.
const LARGEST_REPLAY = 4 * 1024 * 1024;

const cells = new CellStore();
let state = PageState.TITLE;
let screenName = 'title';
let lastShown = 'game'; // what the program showed last: 'game' or 'replay'

const clock = new GameClock(() => performance.now());
if (document.hidden) clock.hide();
const sound = new Sound(clock, { disabled: params.has('mute') });
const probing = params.has('probe');
const tones = [];
const keysSent = [];
const shows = [];
let firstPainted = null; // the page time when the first picture was drawn

// The worker (started by loading.js) draws on the canvas where it can be
// handed over to it; else the page draws each picture itself.
const send = (type, fields = {}, transfer = []) => game.postMessage({ type, ...fields }, transfer);
const handOver = typeof canvas.transferControlToOffscreen === 'function';
const offscreen = handOver ? canvas.transferControlToOffscreen() : null;
const painter = handOver
  ? {
      resize: (cellWidth, cellHeight) => send(ToWorker.RESIZE, { cellWidth, cellHeight }),
      update: (changes) => cells.apply(changes),
      setShowing: () => {},
    }
  : createCellPainter(
      canvas,
      (width, height) => Object.assign(document.createElement('canvas'), { width, height }),
      cells,
    );
send(
  ToWorker.START,
  {
    canvas: offscreen,
    query,
    pageOrigin: performance.timeOrigin,
    clock: clock.state(),
  },
  offscreen ? [offscreen] : [],
);

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const box = stage.getBoundingClientRect();
  // Whole device pixels per cell, two high for one wide, so every edge is crisp.
  const unit = Math.max(
    1,
    Math.floor(Math.min((box.width * ratio) / COLUMNS, (box.height * ratio) / (ROWS * 2))),
  );
  canvas.style.width = `${(COLUMNS * unit) / ratio}px`;
  canvas.style.height = `${(ROWS * 2 * unit) / ratio}px`;
  painter.resize(unit, 2 * unit);
}

// The screen's name as the page shows it: the game's, or the program's end.
const shownScreen = () => (state === PageState.ENDED ? 'ended' : screenName);

function setState(next) {
  state = next;
  // An attribute set anew restyles the page even when its value is the same.
  if (document.body.dataset.screen !== shownScreen()) document.body.dataset.screen = shownScreen();
  if (document.body.dataset.state !== state) document.body.dataset.state = state;
}

// What a screen reader hears: the top line (score and time) during play,
// the score and the question at the game's end.
const SPOKEN_ROWS = { play: [1], 'game-over': [1, 2] };
function updateStatusLine() {
  const spoken = (SPOKEN_ROWS[screenName] ?? [])
    .map((row) => cells.rowText(row).trim().replace(/\s+/g, ' '))
    .filter((text) => text !== '')
    .join(' ');
  if (statusLine.textContent !== spoken) statusLine.textContent = spoken;
}

// A picture from the game (protocol.js).
function show({ changes, cursor, name, at }) {
  // Whether the rows a screen reader hears changed: the first two at most.
  let spokenChanged = false;
  for (let k = 0; k < changes.length && !spokenChanged; k += 3)
    spokenChanged = changes[k] < 2 * COLUMNS;
  painter.update(changes, cursor);
  if (!handOver) firstPainted ??= performance.now();
  loaded();
  if (name !== null) {
    // A line beside the game was about the one before: a new game drops it.
    if (name === 'play' && screenName !== 'play' && state === PageState.PLAYING) {
      forget();
      shareLastButton.hidden = true;
    }
    screenName = name;
    if (state === PageState.TITLE || state === PageState.PLAYING) {
      setState(runningState(name));
      board.screenShown(name);
    } else setState(state);
  }
  if (spokenChanged || name !== null) updateStatusLine();
  if (probing && shows.length < 100000) shows.push(at);
}

function showNotice(text, withPlayAgain) {
  noticeText.textContent = text;
  playAgainButton.hidden = !withPlayAgain;
  notice.hidden = false;
  if (withPlayAgain) playAgainButton.focus();
}

function reportFatal(text) {
  setState(PageState.FATAL);
  showNotice(`${text}\nHit any key to return to system`, false);
}

function leaveFatal() {
  notice.hidden = true;
  setState(runningState(screenName));
  send(ToWorker.FATAL_SEEN);
}

function programEnded() {
  setState(PageState.ENDED);
  const what = lastShown === 'replay' ? 'The replay has ended.' : 'The game has ended.';
  statusLine.textContent = what;
  showNotice(lastShown === 'replay' ? what : `${what} Thank you for playing.`, true);
}

function playAgain() {
  if (state !== PageState.ENDED) return;
  lastShown = 'game';
  notice.hidden = true;
  setState(PageState.TITLE);
  canvas.focus();
  send(ToWorker.PLAY_AGAIN);
}

// A game is under way: leaving the page or showing a replay would end it.
const gameInProgress = () => state === PageState.PLAYING && screenName === 'play';

// Input.
function press(text) {
  if (probing && keysSent.length < 100000) keysSent.push(text);
  send(ToWorker.KEY, { text });
}

document.addEventListener(
  'keydown',
  (event) => {
    if (state === PageState.FATAL) {
      event.preventDefault();
      leaveFatal();
      return;
    }
    // The page's own controls keep their keys (Tab reaches them); Escape
    // leaves the list of best games, or the shared link's panel.
    if (event.target instanceof Element && event.target.closest('#best, #share, #board')) {
      if (event.key === 'Escape' && event.target.closest('#best')) showBest(false);
      return;
    }
    if (state === PageState.ENDED) return;
    if (event.target instanceof HTMLButtonElement && [' ', 'Enter'].includes(event.key)) return;
    const text = bytesOfKey(event);
    if (text === null) return;
    event.preventDefault();
    press(text);
  },
  true,
);
// Chromium opens its help on F1 unless the help event is refused too.
window.addEventListener('help', (event) => event.preventDefault());
sound.listen(document);

// "End" ends the game at once, so it takes a second tap within a while.
const END_CONFIRM_MILLIS = 3000;
const endButton = element('touch-end');
let endArmedUntil = 0;
function armEnd(armed) {
  endArmedUntil = armed ? performance.now() + END_CONFIRM_MILLIS : 0;
  endButton.textContent = armed ? 'Tap again to end' : 'End';
  if (armed)
    setTimeout(() => performance.now() >= endArmedUntil && armEnd(false), END_CONFIRM_MILLIS);
}

for (const button of document.querySelectorAll('#touch button')) {
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (state === PageState.FATAL) {
      leaveFatal();
      return;
    }
    if (state === PageState.ENDED) return;
    if (button === endButton && performance.now() >= endArmedUntil) {
      armEnd(true);
      return;
    }
    if (button === endButton) armEnd(false);
    press(KEY_BYTES[button.dataset.key] ?? button.dataset.key);
  });
}
canvas.addEventListener('pointerdown', () => {
  // Back to the game: the list beside it closes and gives the keys back.
  if (bestGames.shown) showBest(false);
  else if (state === PageState.TITLE) press(' ');
});
playAgainButton.addEventListener('click', playAgain);
const touchScreen = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
document.body.classList.toggle('touch', touchScreen);
let padInUse = false;

// The help names the keys this player has: a replay's, the gamepad's while
// one is in use (the touch buttons give way to it), the touch screen's or
// the keyboard's.
function showControls() {
  const replay = state === PageState.SHOWING_REPLAY;
  const keys = replay ? 'replay' : padInUse ? 'gamepad' : touchScreen ? 'touch' : 'play';
  element('touch').hidden = !touchScreen || padInUse;
  for (const help of ['replay', 'gamepad', 'touch', 'play'])
    element(`${help}-help`).hidden = help !== keys;
  element('alt-keys-help').hidden = keys !== 'play' || !params.has('alt-keys');
}
showControls();

// A gamepad's press: as a key of the keyboard, where the game has the keys;
// Start on the program's end plays again.
function padPress(key) {
  if (state === PageState.FATAL) leaveFatal();
  else if (state === PageState.ENDED) {
    if (key === 'Enter') playAgain();
  } else if (!bestGames.shown) press(KEY_BYTES[key] ?? key);
}

function tone(start, length, frequency) {
  if (params.has('mute')) return;
  tones.push({ hz: frequency, ms: length / 1000, at: start / 1e6 });
  sound.tone(start, length, frequency);
}

// The sound switch is remembered across visits; the address's ?mute still
// silences the page whatever it says.
const SOUND_KEY = 'korvand.sound';
function setSwitch(muted) {
  muteButton.setAttribute('aria-pressed', String(muted));
  muteButton.textContent = muted ? 'Sound off' : 'Sound on';
  sound.setMuted(muted);
}
muteButton.addEventListener('click', () => {
  const muted = muteButton.getAttribute('aria-pressed') !== 'true';
  setSwitch(muted);
  try {
    pageStorage?.setItem(SOUND_KEY, muted ? 'off' : 'on');
  } catch {
    // not remembered: the switch still holds for this visit
  }
  canvas.focus();
});
if (params.has('mute')) {
  muteButton.disabled = true;
  muteButton.textContent = 'Sound off';
} else {
  let remembered = null;
  try {
    remembered = pageStorage?.getItem(SOUND_KEY) ?? null;
  } catch {
    // nothing remembered
  }
  if (remembered === 'off') setSwitch(true);
}

// Fullscreen on the page's button (F11 stays the browser's). Where the
// browser has Keyboard Lock, F1, F10 and Escape then reach the game; on a
// phone the picture turns sideways where the browser allows it.
const fullscreenButton = element('fullscreen');
fullscreenButton.hidden = !document.fullscreenEnabled;
fullscreenButton.addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen().catch(() => {});
  canvas.focus();
});
document.addEventListener('fullscreenchange', () => {
  const full = document.fullscreenElement !== null;
  fullscreenButton.setAttribute('aria-pressed', String(full));
  fullscreenButton.textContent = full ? 'Leave fullscreen' : 'Fullscreen';
  if (full) {
    navigator.keyboard?.lock?.(['F1', 'F10', 'Escape']).catch(() => {});
    if (touchScreen) screen.orientation?.lock?.('landscape').catch(() => {});
  } else {
    navigator.keyboard?.unlock?.();
  }
});

document.addEventListener('visibilitychange', () => {
  if (document.hidden) clock.hide();
  else clock.show();
  sound.setShowing(!document.hidden);
  send(ToWorker.CLOCK, { clock: clock.state() });
  painter.setShowing(!document.hidden);
});

// Asks the player, holding the game's clock while the question is open.
function holdClock(reason, held) {
  if (held) clock.hide(reason);
  else clock.show(reason);
  send(ToWorker.CLOCK, { clock: clock.state() });
}

function confirmHeld(question) {
  holdClock('question', true);
  const answer = window.confirm(question);
  holdClock('question', false);
  return answer;
}

window.addEventListener('beforeunload', (event) => {
  if (!gameInProgress()) return;
  event.preventDefault();
  event.returnValue = '';
});

// Lines for the player beside the game; `link` an element that follows the text.
function tell(text, link = null) {
  message.replaceChildren(text);
  if (link) message.append(' ', link);
  message.hidden = false;
  layout();
}

function forget() {
  if (message.hidden) return;
  message.hidden = true;
  layout();
}

const hallOfFame = openHallOfFame({
  indexedDB: window.indexedDB,
  localStorage: pageStorage,
  tell: (text) => tell(text),
});
const board = new BoardClient({
  elements: {
    section: element('board'),
    ask: element('board-ask'),
    question: element('board-question'),
    allow: element('board-allow'),
    refuse: element('board-refuse'),
    form: element('board-send'),
    name: element('board-name'),
    submit: element('board-submit'),
    answer: element('board-said'),
    link: element('board-link'),
  },
  storage: pageStorage,
  layout: () => layout(),
  backToGame: () => canvas.focus(),
});
const boardFound = board.start(params, location);
const keptGames = async () => (await hallOfFame).games();
keptGamesFrom(keptGames);
// The link's panel holds the game's clock as the list does; closed, the
// keys go back to the list if it is open, else to the game.
const sharePanel = new SharePanel(element('share'), {
  hold: (held) => holdClock('share', held),
  leave: () => (bestGames.shown ? element('best').querySelector('button, a') : canvas)?.focus(),
});
const bestGames = new BestGames(element('best'), keptGames, (rank) =>
  sharePanel.open(rank, `the game of rank ${rank}`),
);
shareLastButton.addEventListener('click', () => sharePanel.open('last', 'the last game'));
// The picture takes the room the panels leave, whatever their lines.
const panelsResized = new ResizeObserver(layout);
panelsResized.observe(element('share'));
panelsResized.observe(element('best'));
let offers = Promise.resolve();
let offersSettled = 0; // games ended whose keeping is done, kept or not

// A game that reached its end, kept in turn after those before it.
function keepGame(game) {
  offers = offers
    .then(async () => {
      try {
        await (await hallOfFame).offer(game);
      } catch (error) {
        const why =
          error?.name === 'QuotaExceededError'
            ? "the browser's storage is full"
            : `the browser's storage refused it (${error?.name ?? error})`;
        const unkept = { ...game, ended_at: localTimeText(new Date()) };
        bestGames.notKept(unkept, why);
        tell(
          `The score was not kept: ${why}. Its replay can still be downloaded:`,
          bestGames.replayLink(unkept, 'Download the replay of the game not kept'),
        );
      }
    })
    .then(() => {
      offersSettled += 1;
      return bestGames.shown && bestGames.list();
    });
}

// The list is a dialog beside the game: while it is open the game's clock
// holds, as for a hidden tab, since its keys go to the list.
function showBest(shown) {
  const listed = shown ? bestGames.list() : Promise.resolve();
  holdClock('best games', shown);
  element('best').hidden = !shown;
  bestButton.setAttribute('aria-expanded', String(shown));
  layout();
  if (shown) listed.then(() => element('best').querySelector('a')?.focus());
  else canvas.focus();
}
bestButton.addEventListener('click', () => showBest(!bestGames.shown));

// A replay file, dropped or chosen: the worker reads it and shows it, or
// says why it is none.
function offerReplay(file) {
  if (!file) return;
  if (file.size > LARGEST_REPLAY) {
    tell(`${file.name} is too large to be a replay (${file.size} bytes)`);
    return;
  }
  if (gameInProgress() && !confirmHeld(`End the game in progress and show ${file.name}?`)) return;
  file.arrayBuffer().then(
    (bytes) => send(ToWorker.REPLAY_FILE, { name: file.name, bytes }, [bytes]),
    (error) => tell(`${file.name} cannot be read (${error.message})`),
  );
}

// The chooser opened, the keys go back to the game, whether a file comes or not.
element('play-replay').addEventListener('click', () => {
  replayFile.click();
  canvas.focus();
});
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

// A game shared as a link, opened with the page or pasted into its
// address: refused in the terminal's words, or shown, and at the show's end
// told as its check found it, with the lines of `--replay LINK --check`.
let linkCheck = null; // the check of the link handed to the worker, until its show
let linkShown = null; // the check of the link being shown
let linkVerdict = null; // { lines, verified }: what the page told of the last link
function tellVerdict(verdict) {
  linkVerdict = verdict;
  tell(verdict.lines.join('\n'));
}

async function openLink() {
  if (!location.hash.startsWith(FRAGMENT)) return;
  linkVerdict = null;
  const read = await readReplayLink(location.href);
  if (read.problem) {
    tellVerdict({ lines: [read.problem], verified: false });
    return;
  }
  if (gameInProgress() && !confirmHeld('End the game in progress and show the linked game?'))
    return;
  linkCheck = checkLinkText(read.bytes).catch((error) => ({
    lines: [error.message],
    verified: false,
  }));
  const bytes = read.bytes.slice().buffer;
  send(ToWorker.REPLAY_FILE, { name: 'the link', bytes }, [bytes]);
}
window.addEventListener('hashchange', openLink);

function setShowingReplay(showing) {
  if (showing) {
    linkShown = linkCheck;
    linkCheck = null;
  } else if (linkShown) {
    linkShown.then(tellVerdict);
    linkShown = null;
  }
  pausedMark.hidden = true;
  if (!showing) {
    if (state === PageState.SHOWING_REPLAY) setState(runningState(screenName));
    showControls();
    return;
  }
  lastShown = 'replay';
  forget();
  notice.hidden = true;
  setState(PageState.SHOWING_REPLAY);
  showControls();
  canvas.focus();
}

const fromWorker = {
  [ToPage.PICTURE]: show,
  [ToPage.PAINTED]: ({ at }) => {
    firstPainted = at;
  },
  [ToPage.TONE]: ({ start, length, frequency }) => tone(start, length, frequency),
  [ToPage.SOUND_STOP]: ({ at }) => sound.stop(at),
  [ToPage.FATAL]: ({ text }) => reportFatal(text),
  [ToPage.ENDED]: programEnded,
  [ToPage.KEPT]: ({ score, frames, options, replay, run }) => {
    keepGame({ score, frames, options, replay });
    gameEnded({ score, frames, options, replay });
    shareLastButton.hidden = false;
    board.gameKept(run);
  },
  [ToPage.SHOWING_REPLAY]: ({ showing }) => setShowingReplay(showing),
  [ToPage.REPLAY_PAUSED]: ({ paused }) => {
    pausedMark.hidden = !paused;
  },
  [ToPage.TELL]: ({ text }) => {
    // Said before any show: the module refused the link's text.
    if (linkCheck && state !== PageState.SHOWING_REPLAY) {
      linkCheck = null;
      linkVerdict = { lines: [text], verified: false };
    }
    tell(text);
  },
  [ToPage.ABORT]: ({ what }) => showNotice(`korvand: ${what}`, false),
  [ToPage.LOAD_FAILED]: ({ why }) => loadFailed(why),
};
game.onmessage = ({ data }) => fromWorker[data.type]?.(data);
game.onerror = (event) => showNotice(`korvand: the game stopped: ${event.message}`, false);

window.addEventListener('resize', layout);
layout();
watchGamepads(window, {
  press: padPress,
  inUse: (used) => {
    padInUse = used;
    showControls();
  },
});
if (!queryFits)
  tell(
    `The page's address holds more than ${LONGEST_QUERY} characters after its "?": none of its options are used.`,
  );

// A replay the address names (a board's "watch" link), shown as a file would be.
if (params.has('replay')) {
  fetchWatched(params.get('replay'), location, LARGEST_REPLAY).then((watched) => {
    if (watched.problem) tell(watched.problem);
    else send(ToWorker.REPLAY_FILE, watched, [watched.bytes.buffer]);
  });
}
painter.setShowing(!document.hidden);
canvas.tabIndex = 0;
canvas.focus();
openLink();

// For tests and assistive tools.
const games = keptGames;
window.korvand = {
  rows: () => Array.from({ length: ROWS }, (_, i) => cells.rowText(i + 1)),
  cell: (row, col) => cells.cell(row, col),
  tones: () => tones.map((entry) => ({ ...entry })),
  screen: shownScreen,
  state: () => state,
  // The hall of fame, best first, as the terminal's scores.json holds it:
  // score, ended_at, frames, options, replay.
  scores: games,
  // The replay text of the kept game at `rank` (from 1), or null.
  replay: async (rank) => (await games())[rank - 1]?.replay ?? null,
  // Whether a replay is being shown.
  showingReplay: () => state === PageState.SHOWING_REPLAY,
  // A promise of the link of the kept game at `rank` (from 1), or of the
  // game just ended for 'last'; null when there is none.
  shareLink: (which) => replayLink(which),
  // What the page told of the link it was opened with (or given since):
  // { lines, verified }, null until it has told it.
  sharedVerdict: () =>
    linkVerdict && { lines: [...linkVerdict.lines], verified: linkVerdict.verified },
  // Whether the replay shown is paused.
  replayPaused: () => !pausedMark.hidden,
  // A promise of the board the page uses: { url, own } (own: it served the
  // page), or null where none is, or is allowed yet.
  board: async () => {
    await boardFound;
    return board.usable ? { ...board.board } : null;
  },
};
// Timing probes, for the suite and the benchmarks: with ?probe only.
if (probing) {
  Object.assign(window.korvand, {
    // The worklet's output over its last two seconds, and the game times (in
    // seconds) at which a tone began to sound.
    audioTap: () => sound.tap(),
    // Page times (performance.now) of the pictures the module presented.
    shows: () => shows.slice(),
    // The page time at which the first picture was drawn on the canvas.
    painted: () => firstPainted,
    gameTime: () => clock.millis() / 1000,
    // How many ended games the hall of fame has dealt with, kept or not.
    offersSettled: () => offersSettled,
    // The keys handed to the game, in order, each as the bytes a terminal sends.
    keys: () => keysSent.slice(),
  });
}
