'use strict';
// The page's hall of fame: the ten best games that reached their end, each
// with its replay, kept in the browser's local storage as one versioned
// JSON value; ties go to the earlier game. A value that cannot be read is
// set aside under a key of its own and a new table begun; a storage that is
// full or refuses leaves the game playing, and the page says so once.
function createHallOfFame(openStorage, tell) {
  const KEY = 'korvand.scores';
  const FORMAT = 'korvand scores';
  const VERSION = 1;
  const KEPT = 10;
  let storage;
  try {
    storage = openStorage();
  } catch {
    storage = null;  // a browser that refuses storage to the page at all
  }
  let refusalTold = false;

  const isCount = (value) => Number.isInteger(value) && value >= 0;
  const isGame = (game) => game !== null && typeof game === 'object' && isCount(game.score) &&
    isCount(game.frames) && typeof game.ended === 'string' && typeof game.options === 'string' &&
    typeof game.replay === 'string';

  // Why a stored value is no table this page reads, or null when it is one.
  function problemOf(table) {
    if (table === null || typeof table !== 'object' || table.format !== FORMAT) return 'not a table of scores';
    if (!Number.isInteger(table.version) || table.version < 1) return 'it names no version';
    if (table.version > VERSION) return 'it was written by a newer version of the page';
    if (!Array.isArray(table.games) || table.games.length > KEPT || !table.games.every(isGame)) {
      return 'its games are damaged';
    }
    return null;
  }

  function tellRefusal(error) {
    if (refusalTold) return;
    refusalTold = true;
    tell(`The score was not kept: the browser's storage is full or refused it (${error.name}).`);
  }

  // The games kept, best first; null when the storage cannot be used.
  function read() {
    if (!storage) return null;
    let text;
    try {
      text = storage.getItem(KEY);
    } catch (error) {
      tellRefusal(error);
      return null;
    }
    if (text === null) return [];
    let table = null;
    try {
      table = JSON.parse(text);
    } catch {
      // read as no table below
    }
    const problem = problemOf(table);
    if (problem === null) return table.games;
    const aside = `${KEY}.damaged-${new Date().toISOString()}`;
    try {
      storage.setItem(aside, text);
      storage.removeItem(KEY);
    } catch (error) {
      tellRefusal(error);
      return null;
    }
    tell(`The kept scores were damaged (${problem}); they are kept as ${aside} and a new table begun.`);
    return [];
  }

  function localTimeText(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
      `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
  }

  return {
    // A game that reached its end: kept when it is among the ten best.
    offer({ score, frames, options, replay }) {
      if (!storage) {
        tellRefusal({ name: 'no storage' });
        return;
      }
      const games = read();
      if (games === null) return;
      let place = games.findIndex((kept) => kept.score < score);
      if (place < 0) place = games.length;
      if (place >= KEPT) return;
      games.splice(place, 0, { score, ended: localTimeText(new Date()), frames, options, replay });
      try {
        storage.setItem(KEY, JSON.stringify({ format: FORMAT, version: VERSION,
          games: games.slice(0, KEPT) }));
      } catch (error) {
        tellRefusal(error);
      }
    },
    // The games kept, best first: rank, score, ended, frames, options and replay.
    kept: () => (read() ?? []).map((game, i) => ({ rank: i + 1, ...game })),
  };
}
