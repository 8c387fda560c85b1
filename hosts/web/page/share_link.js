// Games shared as links: any kept game, or the game just ended, as the
// page's address with its compact replay in the fragment (replay_link.js),
// and a link opened checked by playing its games again. The compact form
// and the check come from the game's module in a worker of their own
// (share_worker.js), started at the first need. Other parts of the page (the
// board's client) ask here for a game's replay: `sharedGame`, `compactReplay`.
import { linkOfText } from './replay_link.js';

let worker = null;
let asked = 0;
const waiting = new Map();

// The share worker's answer about `bytes`: { ok, text }.
function ask(question, bytes) {
  if (worker === null) {
    worker = new Worker('share_worker.js', { type: 'module' });
    worker.onmessage = ({ data }) => {
      const { resolve, reject } = waiting.get(data.id);
      waiting.delete(data.id);
      if (data.failed === undefined) resolve(data);
      else reject(new Error(`the game's module failed: ${data.failed}`));
    };
    worker.onerror = (event) => {
      for (const { reject } of waiting.values())
        reject(new Error(`the game's module failed: ${event.message}`));
      waiting.clear();
    };
  }
  const id = ++asked;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, ask: question, bytes });
  });
}

let keptGames = async () => [];
let lastGame = null; // the game just ended: { score, frames, options, replay }
const endedListeners = [];

// `games()` resolves to the kept games, best first.
export function keptGamesFrom(games) {
  keptGames = games;
}

// A game that reached its end, kept or not; listeners hear of it.
export function gameEnded(game) {
  lastGame = game;
  for (const listener of endedListeners) listener(game);
}

export const onGameEnded = (listener) => endedListeners.push(listener);

// The game `which` names: 'last' for the game just ended, or the rank of a
// kept game (from 1). Null when there is none.
export async function sharedGame(which) {
  if (which === 'last') return lastGame;
  return (await keptGames())[which - 1] ?? null;
}

// A replay's text in its compact form; rejects with the reader's line when
// it is no replay.
export async function compactOf(replayText) {
  const { ok, text } = await ask('compact', new TextEncoder().encode(replayText));
  if (!ok) throw new Error(text);
  return text;
}

// The compact replay of the game `which` names (as sharedGame), or null.
export async function compactReplay(which) {
  const game = await sharedGame(which);
  return game ? compactOf(game.replay) : null;
}

// The page's own address as a link starts: without its fragment, and
// without a replay to fetch (?replay=URL), which would show instead.
export function pageAddress() {
  const query = location.search
    .replace(/^\?/, '')
    .split('&')
    .filter((part) => part !== '' && !part.startsWith('replay='));
  return `${location.origin}${location.pathname}${query.length ? `?${query.join('&')}` : ''}`;
}

// The link of the game `which` names, or null.
export async function replayLink(which, address = pageAddress()) {
  const compact = await compactReplay(which);
  return compact === null ? null : linkOfText(compact, address);
}

// A link's inflated text checked: { lines, verified }, the lines as the
// terminal's `--replay LINK --check` prints them.
export async function checkLinkText(bytes) {
  const { ok, text } = await ask('check', bytes.slice().buffer);
  return { lines: text.split('\n'), verified: ok };
}

// The panel that shows a game's link, copied to the clipboard where the
// browser lets the page. `hold(held)` holds the game's clock while it is
// open; `leave()` gives the keys back to the game.
export class SharePanel {
  constructor(section, { hold, leave }) {
    this.section = section;
    this.hold = hold;
    this.leave = leave;
    this.field = section.querySelector('#share-link');
    this.what = section.querySelector('#share-what');
    this.said = section.querySelector('#share-said');
    this.making = 0;
    section.querySelector('#share-copy').addEventListener('click', () => this.copy());
    section.querySelector('#share-close').addEventListener('click', () => this.close());
    section.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      this.close();
    });
  }

  get shown() {
    return !this.section.hidden;
  }

  // Shows the link of the game `which` names; `label` says which it is.
  async open(which, label) {
    const making = ++this.making;
    this.what.textContent = `The link of ${label}: its replay is in the part after "#", which the browser sends to no server.`;
    this.field.value = '';
    this.said.textContent = 'Making the link\u2026';
    if (!this.shown) {
      this.section.hidden = false;
      this.hold(true);
    }
    let link = null;
    try {
      link = await replayLink(which);
      if (link === null) throw new Error('that game is no longer kept');
    } catch (error) {
      if (making === this.making) this.said.textContent = `No link: ${error.message}.`;
      return;
    }
    if (making !== this.making) return;
    this.field.value = link;
    this.field.focus();
    this.field.select();
    await this.copy();
  }

  async copy() {
    const link = this.field.value;
    if (link === '') return;
    try {
      await navigator.clipboard.writeText(link);
      this.said.textContent = `The link (${link.length} characters) is in the clipboard.`;
    } catch {
      this.field.focus();
      this.field.select();
      this.said.textContent = `The browser keeps the clipboard from the page: the link (${link.length} characters) is selected above, to copy by hand.`;
    }
  }

  close() {
    if (!this.shown) return;
    ++this.making;
    this.section.hidden = true;
    this.hold(false);
    this.leave();
  }
}
