// The page's client of a board (korvand-board, docs/board.md): the board
// that served the page, or the one the address names with ?board=URL. The
// run is announced as its first game begins; after each game-over the
// player may send the run so far under a name, and what the board answered
// is shown beside the game. A board on another origin is contacted only
// once the player has allowed it, which is remembered per board, as are the
// name and the tokens the board gave: a token goes to that board only.
import {
  checkedName,
  describeAnswer,
  foldedName,
  isRunText,
  isTokenText,
  parseBoardAddress,
} from './board_rules.js';

// Each request to a board ends within this, answered or not.
const REQUEST_MILLIS = 10000;
// The most of a board's answer read: its JSON is a few hundred bytes.
const LONGEST_ANSWER = 64 * 1024;
// The most names whose tokens are kept for one board.
const MOST_NAMES = 50;
const STORAGE_PREFIX = 'korvand.board ';

// A request to the board, never redirected (a redirect could carry the body,
// and its token, elsewhere) and with no cookie or referrer: { status, answer }
// or { status: 0, why }.
async function request(url, { method = 'GET', body } = {}) {
  try {
    const response = await fetch(url, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      credentials: 'omit',
      redirect: 'error',
      referrerPolicy: 'no-referrer',
      cache: 'no-store',
      signal: AbortSignal.timeout(REQUEST_MILLIS),
    });
    const text = await response.text();
    let answer = null;
    try {
      answer = text.length <= LONGEST_ANSWER ? JSON.parse(text) : null;
    } catch {
      // not JSON: the status alone says what happened
    }
    return { status: response.status, answer };
  } catch (error) {
    const why = error?.name === 'TimeoutError' ? `no answer in ${REQUEST_MILLIS / 1000} s` : error;
    return { status: 0, why: String(why?.message ?? why) };
  }
}

// What the page remembers of one board: whether the player allowed it, the
// name last sent and each name's token. Storage may be missing or refuse.
class BoardMemory {
  constructor(storage, url) {
    this.storage = storage;
    this.key = STORAGE_PREFIX + url;
    this.record = { allowed: null, name: '', tokens: {} };
    try {
      const kept = JSON.parse(storage?.getItem(this.key) ?? 'null');
      if (kept && typeof kept === 'object') {
        if (typeof kept.allowed === 'boolean') this.record.allowed = kept.allowed;
        if (typeof kept.name === 'string' && checkedName(kept.name).name)
          this.record.name = kept.name;
        for (const [name, token] of Object.entries(kept.tokens ?? {}))
          if (isTokenText(token)) this.record.tokens[name] = token;
      }
    } catch {
      // nothing usable kept: a board not met before
    }
  }

  save() {
    try {
      this.storage?.setItem(this.key, JSON.stringify(this.record));
      return this.storage !== null;
    } catch {
      return false;
    }
  }

  get allowed() {
    return this.record.allowed;
  }

  allow(allowed) {
    this.record.allowed = allowed;
    this.save();
  }

  token(name) {
    return this.record.tokens[foldedName(name)] ?? null;
  }

  // Whether the name and its token are kept for the next visit.
  keep(name, token) {
    this.record.name = name;
    if (isTokenText(token)) {
      const tokens = { ...this.record.tokens, [foldedName(name)]: token };
      const names = Object.keys(tokens);
      for (const old of names.slice(0, Math.max(0, names.length - MOST_NAMES))) delete tokens[old];
      this.record.tokens = tokens;
    }
    return this.save();
  }
}

// The board the page uses, or why none: ?board=URL, else the page's own
// server where it answers as a board. { url, own } or { problem } or null.
async function findBoard(params, location) {
  if (params.has('board')) {
    const parsed = parseBoardAddress(params.get('board'));
    if (parsed.problem) return parsed;
    return { url: parsed.url, own: new URL(parsed.url).origin === location.origin };
  }
  if (location.protocol !== 'http:' && location.protocol !== 'https:') return null;
  const url = new URL('.', location.href).href.replace(/\/+$/, '');
  const { status, answer } = await request(`${url}/api/health`);
  return status === 200 && answer?.ok === true && Array.isArray(answer.formats)
    ? { url, own: true }
    : null;
}

export class BoardClient {
  // `elements` the board's part of the page (index.html, #board); `layout()`
  // lays the page out again after the part changed; `backToGame()` gives
  // the keys back to the game.
  constructor({ elements, storage, layout, backToGame }) {
    this.elements = elements;
    this.storage = storage;
    this.layout = layout;
    this.backToGame = backToGame;
    this.board = null;
    this.memory = null;
    this.run = null; // { announced: a promise of the run's id or null, text, games, sent }
    this.sending = false;
    this.allowed = undefined; // true or false once the page knows
    const { ask, allow, refuse, form } = elements;
    allow.addEventListener('click', () => this.answerQuestion(true));
    refuse.addEventListener('click', () => this.answerQuestion(false));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.send();
    });
    form.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') this.backToGame();
    });
    ask.hidden = true;
  }

  // Finds the board and, for one on another origin not met before, asks
  // the player. Resolves once the page knows whether it uses a board.
  async start(params, location) {
    const found = await findBoard(params, location);
    if (found === null) return;
    if (found.problem) {
      this.show({ said: found.problem });
      return;
    }
    this.board = found;
    this.memory = new BoardMemory(this.storage, found.url);
    const { link, name } = this.elements;
    link.href = `${found.url}/board/`;
    link.textContent = found.own ? 'The board' : `The board at ${found.url}`;
    name.value = this.memory.record.name;
    if (found.own || this.memory.allowed === true) this.allowed = true;
    else if (this.memory.allowed === false) this.refused();
    else this.askPlayer();
    this.update();
  }

  askPlayer() {
    const { ask, question } = this.elements;
    question.textContent = `This page can send your games to the board at ${this.board.url}. Use that board?`;
    ask.hidden = false;
  }

  answerQuestion(allowed) {
    if (!this.board || this.allowed !== undefined) return;
    this.elements.ask.hidden = true;
    this.memory.allow(allowed);
    if (allowed) {
      this.allowed = true;
      this.greet();
    } else this.refused();
    this.update();
    this.backToGame();
  }

  refused() {
    this.allowed = false;
    this.show({ said: `The board at ${this.board.url} is not used: you said no to it.` });
  }

  // A board on another origin, once allowed: whether it answers now.
  async greet() {
    const { status, answer, why } = await request(`${this.board.url}/api/health`);
    if (status === 200 && answer?.ok === true) return;
    this.show({
      said: `The board at ${this.board.url} does not answer now (${status === 0 ? why : `status ${status}`}).`,
    });
  }

  get usable() {
    return this.board !== null && this.allowed === true;
  }

  // The program showed the screen `name` while running (no replay): a
  // title begins a new run, its first game announces it.
  screenShown(name) {
    if (name === 'title') {
      this.run = null;
      this.update();
      return;
    }
    if ((name !== 'instructions' && name !== 'play') || this.run !== null) return;
    this.run = { announced: this.announce(), text: null, games: 0, sent: 0 };
    this.update();
  }

  // A run's announcement when its first game begins, if the board may be
  // contacted now: one allowed later would come after the games it dates.
  async announce() {
    if (!this.usable) return null;
    const { status, answer } = await request(`${this.board.url}/api/runs`, {
      method: 'POST',
      body: {},
    });
    return status === 201 && isRunText(answer?.run) ? answer.run : null;
  }

  // A game reached its game-over question: `run` is the run so far.
  gameKept(run) {
    if (this.run === null) this.run = { announced: Promise.resolve(null), games: 0, sent: 0 };
    this.run.text = run;
    this.run.games += 1;
    this.update();
  }

  async send() {
    const run = this.run;
    if (!this.usable || this.sending || !run || run.text === null) return;
    const checked = checkedName(this.elements.name.value);
    if (checked.problem) {
      this.show({ said: checked.problem });
      return;
    }
    const { name } = checked;
    const games = run.games;
    const token = this.memory.token(name);
    this.sending = true;
    this.show({ said: `Sending the run to the board as ${name}\u2026` });
    this.update();
    const announced = await run.announced;
    const { status, answer, why } = await request(`${this.board.url}/api/games`, {
      method: 'POST',
      body: { run: announced, name, token, replay: run.text },
    });
    this.sending = false;
    const told = describeAnswer(status, answer, { name, why });
    let said = told.text;
    if (status === 201 && !this.memory.keep(name, answer?.token ?? token) && answer?.token)
      said += ` This browser keeps nothing for the page, so ${name}'s token is lost when it closes.`;
    if (told.done && this.run === run) run.sent = Math.max(run.sent, games);
    this.show({ said });
    this.update();
    if (told.done) this.backToGame();
  }

  show({ said }) {
    const { section, answer } = this.elements;
    answer.textContent = said;
    answer.hidden = false;
    section.hidden = false;
    this.layout();
  }

  // The form shows after a game-over whose run has games not sent yet.
  update() {
    const { section, form, submit, link } = this.elements;
    const offered = this.usable && this.run !== null && this.run.games > this.run.sent;
    const wasHidden = form.hidden;
    form.hidden = !offered;
    submit.disabled = this.sending;
    link.hidden = !this.usable;
    section.hidden =
      form.hidden && link.hidden && this.elements.ask.hidden && this.elements.answer.hidden;
    if (wasHidden !== form.hidden) this.layout();
  }
}
