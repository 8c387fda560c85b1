// The page's hall of fame: the ten best games that reached their end, each
// with its replay, in the form of the terminal program's scores.json (the
// same format name, version and field names), so a table exported from the
// page is one `korvand --scores` reads. It is kept in IndexedDB, where each
// read-merge-write is one transaction, so tabs ending games at the same
// moment each merge into what the one before wrote. A table an earlier page
// kept in local storage is moved in whole at the first open.
export const SCORES_FORMAT = 'korvand scores';
export const SCORES_VERSION = 1;
export const KEPT_GAMES = 10;

const DATABASE = 'korvand';
const STORE = 'hall-of-fame';
const TABLE_KEY = 'scores';
const LEGACY_KEY = 'korvand.scores';

const isWhole = (value) => Number.isInteger(value);
const isCount = (value) => Number.isInteger(value) && value >= 0;

// A game as the file holds it, from a stored value: an earlier page wrote
// `ended` where the file has `ended_at`. Null when it is no game.
export function gameOf(value) {
  if (value === null || typeof value !== 'object') return null;
  const endedAt = value.ended_at ?? value.ended;
  const { score, frames, options, replay } = value;
  if (!isWhole(score) || !isCount(frames) || typeof endedAt !== 'string') return null;
  if (typeof options !== 'string' || typeof replay !== 'string') return null;
  return { score, ended_at: endedAt, frames, options, replay };
}

// Whether `kept` stays above `newcomer`: the higher score, then the game
// that ended first (local time, which sorts as text); an equal game already
// in the table keeps its place.
const staysAbove = (kept, newcomer) =>
  kept.score !== newcomer.score ? kept.score > newcomer.score : kept.ended_at <= newcomer.ended_at;

// Places `game` in `games` (best first, at most ten); false when it ranks
// below the tenth and is not kept.
export function mergeGame(games, game) {
  let place = games.findIndex((kept) => !staysAbove(kept, game));
  if (place < 0) place = games.length;
  if (place >= KEPT_GAMES) return false;
  games.splice(place, 0, game);
  games.length = Math.min(games.length, KEPT_GAMES);
  return true;
}

// The games of a stored table, ranked, or the problem that makes it none.
export function readTable(table) {
  if (table === null || typeof table !== 'object' || table.format !== SCORES_FORMAT) {
    return { problem: 'not a table of scores' };
  }
  if (!Number.isInteger(table.version) || table.version < 1)
    return { problem: 'it names no version' };
  if (table.version > SCORES_VERSION) {
    return { problem: 'it was written by a newer version of the page' };
  }
  if (!Array.isArray(table.games)) return { problem: 'its games are damaged' };
  const games = [];
  for (const value of table.games) {
    const game = gameOf(value);
    if (game === null) return { problem: 'its games are damaged' };
    // Merged rather than taken in order, as the terminal's reader does.
    mergeGame(games, game);
  }
  return { games };
}

export const tableOf = (games) => ({ format: SCORES_FORMAT, version: SCORES_VERSION, games });

// The table as the terminal program writes its file.
export const tableText = (games) => `${JSON.stringify(tableOf(games), null, 2)}\n`;

// "2026-12-24 15:30:00" in local time, as the terminal writes `ended_at`.
export function localTimeText(date) {
  const two = (n) => String(n).padStart(2, '0');
  return (
    `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
    `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`
  );
}

const settled = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

function openDatabase(indexedDB) {
  const request = indexedDB.open(DATABASE, 1);
  request.onupgradeneeded = () => request.result.createObjectStore(STORE);
  return settled(request);
}

// The error that ended a transaction that did not commit.
const failure = (transaction, fallback) =>
  transaction.error ?? fallback ?? new DOMException('the transaction was aborted', 'AbortError');

// Opens the hall of fame. `indexedDB` and `localStorage` are the browser's
// (either may be missing or refuse); `tell` shows a line to the player;
// `now` gives the time a game ends.
export async function openHallOfFame({ indexedDB, localStorage, tell, now = () => new Date() }) {
  let database = null;
  let unavailable = null; // why nothing can be kept, once known
  try {
    if (!indexedDB)
      throw new DOMException('the browser keeps no data for the page', 'NotSupportedError');
    database = await openDatabase(indexedDB);
  } catch (error) {
    unavailable = error;
  }

  // The table an earlier page kept in local storage: its games ([] when
  // there is none), and whether it is to be removed once they are moved. A
  // damaged one is set aside there, as it was, or left where it is.
  function legacyTable() {
    let text = null;
    try {
      text = localStorage?.getItem(LEGACY_KEY) ?? null;
    } catch {
      return { games: [], moved: false };
    }
    if (text === null) return { games: [], moved: false };
    let value = null;
    try {
      value = JSON.parse(text);
    } catch {
      // read as no table below
    }
    const { games, problem } = readTable(value);
    if (games) return { games, moved: true };
    const aside = `${LEGACY_KEY}.damaged-${now().toISOString()}`;
    try {
      localStorage.setItem(aside, text);
    } catch {
      tell(
        `The kept scores were damaged (${problem}); they are left as ${LEGACY_KEY} and a new table begun.`,
      );
      return { games: [], moved: false };
    }
    tell(
      `The kept scores were damaged (${problem}); they are kept as ${aside} and a new table begun.`,
    );
    return { games: [], moved: true };
  }

  // One read-merge-write: `change(games)` changes the ranked games and
  // says whether they are to be written. Resolves to the games after it.
  function transact(change) {
    if (database === null) return Promise.reject(unavailable);
    return new Promise((resolve, reject) => {
      let transaction;
      try {
        transaction = database.transaction(STORE, 'readwrite');
      } catch (error) {
        reject(error);
        return;
      }
      const store = transaction.objectStore(STORE);
      let games = [];
      let moved = false;
      let damage = null;
      const request = store.get(TABLE_KEY);
      request.onsuccess = () => {
        let write = false;
        if (request.result === undefined) {
          ({ games, moved } = legacyTable());
          write = games.length > 0;
        } else {
          const read = readTable(request.result);
          if (read.games) {
            games = read.games;
          } else {
            damage = {
              problem: read.problem,
              aside: `${TABLE_KEY}.damaged-${now().toISOString()}`,
            };
            store.put(request.result, damage.aside);
            write = true;
          }
        }
        if (change(games)) write = true;
        if (write) store.put(tableOf(games), TABLE_KEY);
      };
      transaction.oncomplete = () => {
        if (moved) {
          try {
            localStorage?.removeItem(LEGACY_KEY);
          } catch {
            // what is left there is read no more: the table is here now
          }
        }
        if (damage) {
          tell(
            `The kept scores were damaged (${damage.problem}); they are kept as ` +
              `${damage.aside} and a new table begun.`,
          );
        }
        resolve(games);
      };
      transaction.onabort = () => reject(failure(transaction, request.error));
    });
  }

  return {
    // Why nothing can be kept at all, or null.
    get unavailable() {
      return unavailable;
    },
    // A game that reached its end ({ score, frames, options, replay }):
    // resolves to the game as kept, with `kept` false when it ranks below the
    // tenth; rejects with the storage's error when it could not be kept.
    async offer({ score, frames, options, replay }) {
      const game = { score, ended_at: localTimeText(now()), frames, options, replay };
      let kept = false;
      await transact((games) => {
        kept = mergeGame(games, game);
        return kept;
      });
      return { ...game, kept };
    },
    // The games kept, best first, with the file's field names.
    games: () => transact(() => false),
  };
}
