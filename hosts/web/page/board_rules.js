// What the page takes from a board and its player, and how it words what a
// board answered (docs/board.md): a board's address, a name, a token, each
// checked as the terminal program checks them; no page in here, so node's
// tests read the same rules.

// The longest board address the page takes, in characters.
export const LONGEST_BOARD_ADDRESS = 2048;
// A board's own texts shown to the player are cut here.
const LONGEST_DETAIL = 300;

const isLoopback = (host) =>
  host === 'localhost' || host === '[::1]' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);

// `text` as a board's address: { url } with no '/' at its end, or { problem }
// in a line for the player. https only, but http on this machine: a token
// sent in the clear over a network could be read on the way.
export function parseBoardAddress(text) {
  if (text.length > LONGEST_BOARD_ADDRESS)
    return {
      problem: `The board's address is longer than ${LONGEST_BOARD_ADDRESS} characters (${text.length}); no board is used.`,
    };
  let url;
  try {
    url = new URL(text);
  } catch {
    return { problem: `The board's address is not an address (${shown(text)}); no board is used.` };
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:')
    return {
      problem: `The board's address must start with https:// (or http:// on this machine), not ${shown(url.protocol)}; no board is used.`,
    };
  if (url.protocol === 'http:' && !isLoopback(url.hostname))
    return {
      problem: `A board that is not on this machine is reached only over https://, not http:// (${shown(text)}); no board is used.`,
    };
  if (url.username || url.password || url.search || url.hash || /[?#]/.test(text))
    return {
      problem: `The board's address is a server and a path, with no user, query or fragment (${shown(text)}); no board is used.`,
    };
  return { url: `${url.origin}${url.pathname.replace(/\/+$/, '')}` };
}

// A text of the board's or the player's, shown whole or cut at `longest`.
function shown(text, longest = 80) {
  // Control characters each shown as a blank.
  const line = [...String(text)].map((c) => (c < ' ' || c === '\u007f' ? ' ' : c)).join('');
  return line.length > longest ? `${line.slice(0, longest)}\u2026` : line;
}

// The name trimmed, { name }, or { problem }: what a board takes.
export function checkedName(text) {
  const name = text.trim();
  if (/^[A-Za-z0-9 ._-]{1,16}$/.test(name)) return { name };
  return {
    problem: "A name on the board is 1 to 16 ASCII letters, digits, spaces, '-', '_' or '.'.",
  };
}

// Names are the same name whatever their letters' case.
export const foldedName = (name) => name.toLowerCase();

export const isTokenText = (token) =>
  typeof token === 'string' && /^[A-Za-z0-9_-]{1,128}$/.test(token);

export const isRunText = (run) => typeof run === 'string' && /^[0-9a-f]{32}$/.test(run);

const gamesText = (numbers) =>
  numbers.length === 1
    ? `game ${numbers[0]}`
    : `games ${numbers.slice(0, -1).join(', ')} and ${numbers[numbers.length - 1]}`;

// A line for the player from what the board answered to a submission:
// `status` 0 for no answer, `why` then saying what failed; `answer` the
// parsed body or null. `done` when nothing is left to send, `retry` when
// sending again later may go through.
export function describeAnswer(status, answer, { name, why = '' } = {}) {
  const field = (key) => (answer && typeof answer[key] === 'string' ? answer[key] : '');
  const detail = field('detail') ? ` (${shown(field('detail'), LONGEST_DETAIL)})` : '';
  const error = field('error');
  if (status === 201) {
    const kept = (Array.isArray(answer?.kept) ? answer.kept : []).filter(
      (game) => game && Number.isInteger(game.game) && Number.isInteger(game.score),
    );
    if (kept.length === 0) return { text: 'The board took the run.', done: true };
    const ranked = kept.filter((game) => Number.isInteger(game.rank));
    const best = ranked.reduce((a, b) => (a === null || b.rank < a.rank ? b : a), null);
    const what = `The board kept ${gamesText(kept.map((game) => game.game))} for ${name}`;
    if (best === null)
      return { text: `${what}, unlisted: ${name}'s best 100 games are better.`, done: true };
    const points = `${best.score} point${best.score === 1 ? '' : 's'}`;
    const where = `rank ${best.rank} of all time`;
    return {
      text:
        kept.length === 1
          ? `${what}: ${points}, at ${where}.`
          : `${what}; the best, ${points}, at ${where}.`,
      done: true,
    };
  }
  if (status === 409 && error === 'already_kept')
    return { text: 'The board already has every game of this run.', done: true };
  if (status === 409)
    return {
      text: `The board already has these games, sent with another run${detail}.`,
      done: true,
    };
  if (status === 0)
    return { text: `The board did not answer (${shown(why)}); try again later.`, retry: true };
  if (status === 403)
    return {
      text: `The name ${name} belongs to another player on this board; choose another name.`,
    };
  if (status === 400 && error === 'bad_name') return { text: checkedName('').problem };
  if (status === 413) return { text: `The run is too large for the board${detail}.`, done: true };
  if (status === 422 && error === 'too_soon')
    return {
      text: `The board says the run came sooner than its games take to play${detail}; try again in a moment.`,
      retry: true,
    };
  if (status === 422 && error === 'unknown_format')
    return { text: `The board does not read this page's replays${detail}.`, done: true };
  if (status === 422)
    return {
      text: `The board refused the run: it does not play as recorded${detail}.`,
      done: true,
    };
  if (status === 429)
    return {
      text: 'The board has had too many games from this address; try again in a minute.',
      retry: true,
    };
  if (status >= 500)
    return { text: `The board is not answering just now${detail}; try again later.`, retry: true };
  return { text: `The board refused the run (status ${status}${detail}).`, done: true };
}
