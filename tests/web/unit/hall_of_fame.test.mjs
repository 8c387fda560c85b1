// The hall of fame's rules without a browser: the ranking as the terminal
// ranks, the shared file form, damaged tables, a table kept by an earlier
// page moved in whole, storages that refuse, and pages keeping games at the
// same moment. IndexedDB is fake-indexeddb's, a whole implementation in memory.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { IDBFactory } from 'fake-indexeddb';
import {
  KEPT_GAMES,
  SCORES_FORMAT,
  SCORES_VERSION,
  gameOf,
  localTimeText,
  mergeGame,
  openHallOfFame,
  readTable,
  tableText,
} from '../../../hosts/web/page/hall_of_fame.js';
import { FakeStorage } from './fake_storage.mjs';

const game = (score, endedAt, name = `${score} at ${endedAt}`) => ({
  score,
  ended_at: endedAt,
  frames: 100,
  options: '',
  replay: name,
});
const names = (games) => games.map((kept) => kept.replay);

// Each: the games already kept, the newcomer, where it lands (null: not kept).
for (const { name, kept, newcomer, place } of [
  {
    name: 'a higher score ranks first',
    kept: [game(500, '2026-01-01 10:00:00')],
    newcomer: game(900, '2026-01-02 10:00:00'),
    place: 0,
  },
  {
    name: 'a lower score ranks after',
    kept: [game(500, '2026-01-01 10:00:00')],
    newcomer: game(100, '2026-01-01 09:00:00'),
    place: 1,
  },
  {
    name: 'of equal scores the game that ended first ranks above',
    kept: [game(500, '2026-01-02 10:00:00')],
    newcomer: game(500, '2026-01-01 10:00:00'),
    place: 0,
  },
  {
    name: 'of equal scores the later game ranks below',
    kept: [game(500, '2026-01-01 10:00:00'), game(100, '2026-01-01 10:00:00')],
    newcomer: game(500, '2026-01-03 10:00:00'),
    place: 1,
  },
  {
    name: 'of equal scores in the same second the game kept first stays above',
    kept: [game(500, '2026-01-01 10:00:00', 'first')],
    newcomer: game(500, '2026-01-01 10:00:00'),
    place: 1,
  },
  {
    name: 'below the tenth a game is not kept',
    kept: Array.from({ length: 10 }, (_, i) => game(1000 - i, '2026-01-01 10:00:00')),
    newcomer: game(5, '2026-01-01 10:00:00'),
    place: null,
  },
  {
    name: 'a tie at the tenth place goes to the earlier game',
    kept: Array.from({ length: 10 }, (_, i) => game(i < 9 ? 500 : 0, '2026-01-01 10:00:00')),
    newcomer: game(0, '2026-01-01 10:00:01'),
    place: null,
  },
  {
    name: 'a game at the tenth place pushes the eleventh out',
    kept: Array.from({ length: 10 }, (_, i) => game(1000 - i, '2026-01-01 10:00:00')),
    newcomer: game(992, '2026-01-01 10:00:00'),
    place: 9,
  },
]) {
  test(`the ranking: ${name}`, () => {
    const games = kept.map((entry) => ({ ...entry }));
    const merged = mergeGame(games, newcomer);
    assert.equal(merged, place !== null);
    assert.ok(games.length <= KEPT_GAMES);
    if (place === null) assert.deepEqual(names(games), names(kept));
    else assert.equal(games.indexOf(newcomer), place);
  });
}

test("a table is read in the terminal form and an earlier page's, and ranked", () => {
  const table = {
    format: SCORES_FORMAT,
    version: SCORES_VERSION,
    games: [
      { score: 10, ended: '2026-01-01 10:00:00', frames: 5, options: '', replay: 'low' },
      {
        score: 90,
        ended_at: '2026-01-01 10:00:00',
        frames: 7,
        options: '--fps 20',
        replay: 'high',
      },
    ],
  };
  const { games, problem } = readTable(table);
  assert.equal(problem, undefined);
  assert.deepEqual(games, [
    { score: 90, ended_at: '2026-01-01 10:00:00', frames: 7, options: '--fps 20', replay: 'high' },
    { score: 10, ended_at: '2026-01-01 10:00:00', frames: 5, options: '', replay: 'low' },
  ]);
});

test("the table as text is the terminal's scores.json, field for field", () => {
  const text = tableText([game(300, '2026-12-24 15:30:00', 'r')]);
  assert.equal(
    text,
    '{\n  "format": "korvand scores",\n  "version": 1,\n  "games": [\n    {\n' +
      '      "score": 300,\n      "ended_at": "2026-12-24 15:30:00",\n      "frames": 100,\n' +
      '      "options": "",\n      "replay": "r"\n    }\n  ]\n}\n',
  );
});

for (const { name, value, problem } of [
  { name: 'no object', value: 'korvand!', problem: 'not a table of scores' },
  {
    name: 'another format',
    value: { format: 'other', version: 1, games: [] },
    problem: 'not a table of scores',
  },
  {
    name: 'no version',
    value: { format: SCORES_FORMAT, games: [] },
    problem: 'it names no version',
  },
  {
    name: 'a version below 1',
    value: { format: SCORES_FORMAT, version: 0, games: [] },
    problem: 'it names no version',
  },
  {
    name: 'a newer version',
    value: { format: SCORES_FORMAT, version: 2, games: [] },
    problem: 'it was written by a newer version of the page',
  },
  {
    name: 'no list of games',
    value: { format: SCORES_FORMAT, version: 1, games: {} },
    problem: 'its games are damaged',
  },
  {
    name: 'a score that is text',
    value: {
      format: SCORES_FORMAT,
      version: 1,
      games: [{ ...game(1, '2026-01-01 10:00:00'), score: 'lots' }],
    },
    problem: 'its games are damaged',
  },
  {
    name: 'negative frames',
    value: {
      format: SCORES_FORMAT,
      version: 1,
      games: [{ ...game(1, '2026-01-01 10:00:00'), frames: -1 }],
    },
    problem: 'its games are damaged',
  },
  {
    name: 'no time',
    value: {
      format: SCORES_FORMAT,
      version: 1,
      games: [{ score: 1, frames: 1, options: '', replay: '' }],
    },
    problem: 'its games are damaged',
  },
  {
    name: 'no replay',
    value: {
      format: SCORES_FORMAT,
      version: 1,
      games: [{ score: 1, frames: 1, ended_at: 'x', options: '' }],
    },
    problem: 'its games are damaged',
  },
]) {
  test(`a damaged table is no table: ${name}`, () => {
    assert.deepEqual(readTable(value), { problem });
  });
}

test("a game is taken with the file's field names only", () => {
  assert.deepEqual(
    gameOf({ score: 1, ended: 'e', frames: 2, options: 'o', replay: 'r', rank: 4 }),
    { score: 1, ended_at: 'e', frames: 2, options: 'o', replay: 'r' },
  );
  assert.equal(gameOf(null), null);
});

test("the time a game ended is local time in the file's one form", () => {
  assert.equal(localTimeText(new Date(2026, 0, 2, 3, 4, 5)), '2026-01-02 03:04:05');
});

// A hall of fame on `indexedDB`, with what it told; times from `times`.
async function open({
  indexedDB = new IDBFactory(),
  localStorage = new FakeStorage(),
  times,
} = {}) {
  const told = [];
  let tick = 0;
  const now = () => (times ? times[Math.min(tick++, times.length - 1)] : new Date(2026, 0, 1, 12));
  const hall = await openHallOfFame({
    indexedDB,
    localStorage,
    tell: (text) => told.push(text),
    now,
  });
  return { hall, told, indexedDB, localStorage };
}

const offered = (score, replay = `game ${score}`) => ({ score, frames: 10, options: '', replay });

test('games offered are kept ranked, ten at most, each with its replay', async () => {
  const { hall, told } = await open();
  const scores = [300, 100, 900, 0, 500, 700, 200, 800, 400, 600, 50, 1000];
  for (const score of scores) await hall.offer(offered(score));
  const games = await hall.games();
  assert.deepEqual(
    games.map((kept) => kept.score),
    [1000, 900, 800, 700, 600, 500, 400, 300, 200, 100],
  );
  assert.deepEqual(Object.keys(games[0]), ['score', 'ended_at', 'frames', 'options', 'replay']);
  assert.equal(games[0].replay, 'game 1000');
  assert.deepEqual(told, []);
});

test('an offer says whether the game was kept', async () => {
  const { hall } = await open();
  for (let i = 0; i < KEPT_GAMES; ++i) await hall.offer(offered(100));
  assert.equal((await hall.offer(offered(0))).kept, false);
  assert.equal((await hall.offer(offered(200))).kept, true);
});

test('a table an earlier page kept in local storage is moved in whole, in the shared form', async () => {
  const legacy = {
    format: SCORES_FORMAT,
    version: 1,
    games: [
      { score: 800, ended: '2026-01-01 10:00:00', frames: 50, options: '--fps 20', replay: 'a' },
      { score: 300, ended: '2026-01-02 10:00:00', frames: 40, options: '', replay: 'b' },
    ],
  };
  const localStorage = new FakeStorage({ 'korvand.scores': JSON.stringify(legacy) });
  const indexedDB = new IDBFactory();
  const first = await open({ indexedDB, localStorage });
  assert.deepEqual(await first.hall.games(), [
    { score: 800, ended_at: '2026-01-01 10:00:00', frames: 50, options: '--fps 20', replay: 'a' },
    { score: 300, ended_at: '2026-01-02 10:00:00', frames: 40, options: '', replay: 'b' },
  ]);
  assert.deepEqual(localStorage.keys(), [], 'moved, not copied');
  await first.hall.offer(offered(500, 'c'));
  // A second page of the same browser finds them all, and moves nothing twice.
  const second = await open({ indexedDB, localStorage });
  assert.deepEqual(names(await second.hall.games()), ['a', 'c', 'b']);
});

test('a damaged table in local storage is set aside there and a new table begun', async () => {
  const localStorage = new FakeStorage({ 'korvand.scores': '{"format": "korvand scores"' });
  const { hall, told } = await open({ localStorage, times: [new Date('2026-03-04T05:06:07Z')] });
  await hall.offer(offered(10, 'new'));
  assert.deepEqual(names(await hall.games()), ['new']);
  assert.deepEqual(localStorage.keys(), ['korvand.scores.damaged-2026-03-04T05:06:07.000Z']);
  assert.equal(localStorage.getItem(localStorage.keys()[0]), '{"format": "korvand scores"');
  assert.equal(told.length, 1);
  assert.match(
    told[0],
    /^The kept scores were damaged \(not a table of scores\); they are kept as korvand\.scores\.damaged-/,
  );
});

test('a damaged table in IndexedDB is set aside beside it and a new table begun', async () => {
  const indexedDB = new IDBFactory();
  const first = await open({ indexedDB });
  await first.hall.offer(offered(10, 'old'));
  // Damaged as by a page of a newer version.
  await new Promise((resolve, reject) => {
    const request = indexedDB.open('korvand', 1);
    request.onsuccess = () => {
      const transaction = request.result.transaction('hall-of-fame', 'readwrite');
      transaction
        .objectStore('hall-of-fame')
        .put({ format: SCORES_FORMAT, version: 7, games: [] }, 'scores');
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    };
  });
  const second = await open({ indexedDB });
  await second.hall.offer(offered(20, 'new'));
  assert.deepEqual(names(await second.hall.games()), ['new']);
  assert.match(
    second.told[0],
    /damaged \(it was written by a newer version of the page\); they are kept as scores\.damaged-/,
  );
  assert.equal(second.told.length, 1, 'told once');
});

test('a damaged table that a full local storage cannot set aside is left where it is', async () => {
  const localStorage = new FakeStorage({ 'korvand.scores': 'korvand!' }, 30);
  const { hall, told } = await open({ localStorage });
  await hall.offer(offered(10, 'new'));
  assert.deepEqual(names(await hall.games()), ['new']);
  assert.deepEqual(told, [
    'The kept scores were damaged (not a table of scores); they are left as korvand.scores and a new table begun.',
  ]);
  assert.equal(localStorage.getItem('korvand.scores'), 'korvand!', 'nothing the player kept lost');
});

test('a browser without IndexedDB keeps nothing and says why at each offer', async () => {
  const { hall } = await open({ indexedDB: null });
  assert.equal(hall.unavailable.name, 'NotSupportedError');
  await assert.rejects(hall.offer(offered(10)), { name: 'NotSupportedError' });
  await assert.rejects(hall.games(), { name: 'NotSupportedError' });
});

test('pages keeping games at the same moment lose none of the ten best', async () => {
  const indexedDB = new IDBFactory();
  const pages = await Promise.all([open({ indexedDB }), open({ indexedDB }), open({ indexedDB })]);
  for (let round = 0; round < 20; ++round) {
    await Promise.all(pages.map(({ hall }, i) => hall.offer(offered(round * 3 + i))));
  }
  const best = (await pages[0].hall.games()).map((kept) => kept.score);
  assert.deepEqual(
    best,
    Array.from({ length: 10 }, (_, i) => 59 - i),
  );
});
