// What the page takes as a board's address and a name, and how it words a
// board's answers: the same rules as the terminal program's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  LONGEST_BOARD_ADDRESS,
  checkedName,
  describeAnswer,
  parseBoardAddress,
} from '../../../hosts/web/page/board_rules.js';

test('board addresses: https anywhere, http on this machine only, nothing but a server and a path', () => {
  const longest = `https://b.example/${'p'.repeat(LONGEST_BOARD_ADDRESS - 18)}`;
  assert.equal(longest.length, LONGEST_BOARD_ADDRESS);
  const taken = [
    ['https://board.example', 'https://board.example'],
    ['https://board.example/', 'https://board.example'],
    ['https://board.example:8443/korvand/', 'https://board.example:8443/korvand'],
    ['http://127.0.0.1:8461', 'http://127.0.0.1:8461'],
    ['http://127.5.6.7:80/', 'http://127.5.6.7'],
    ['http://localhost:8461', 'http://localhost:8461'],
    ['http://[::1]:8461', 'http://[::1]:8461'],
    ['HTTPS://Board.Example', 'https://board.example'],
    [longest, longest],
  ];
  for (const [text, url] of taken) assert.deepEqual(parseBoardAddress(text), { url }, text);

  const refused = [
    [`${longest}p`, /longer than 2048 characters \(2049\)/],
    ['http://board.example', /only over https:\/\/, not http:\/\//],
    ['http://128.0.0.1', /only over https:\/\//],
    ['http://127.0.0.1.example', /only over https:\/\//],
    ['http://localhost.example', /only over https:\/\//],
    ['ftp://127.0.0.1', /must start with https:\/\/ .*not ftp:/],
    ['javascript:alert(1)', /must start with https:\/\/ .*not javascript:/],
    ['file:///etc/passwd', /must start with https:\/\//],
    ['https://ann@board.example', /no user, query or fragment/],
    ['https://ann:secret@board.example', /no user, query or fragment/],
    ['https://board.example/?x=1', /no user, query or fragment/],
    ['https://board.example/?', /no user, query or fragment/],
    ['https://board.example/#top', /no user, query or fragment/],
    ['board.example', /is not an address \(board\.example\)/],
    ['', /is not an address/],
    ['https://', /is not an address/],
  ];
  for (const [text, problem] of refused) {
    const parsed = parseBoardAddress(text);
    assert.equal(parsed.url, undefined, text);
    assert.match(parsed.problem, problem, text);
    assert.match(parsed.problem, /; no board is used\.$/, text);
  }
  // What the player gave is shown cut, and without its control characters.
  const { problem } = parseBoardAddress(`x\u0007${'y'.repeat(500)}`);
  assert.match(problem, /\(x y{78}\u2026\)/);
});

test('names: 1 to 16 letters, digits, spaces, -, _ and ., trimmed', () => {
  for (const [text, name] of [
    ['Ann', 'Ann'],
    ['  Ann Bo  ', 'Ann Bo'],
    ['a.b-c_d 0123456', 'a.b-c_d 0123456'],
    ['x'.repeat(16), 'x'.repeat(16)],
  ])
    assert.deepEqual(checkedName(text), { name }, text);
  for (const text of ['', '   ', 'x'.repeat(17), '<b>Ann</b>', "Ann'; DROP", 'Ännä', 'a\tb'])
    assert.match(checkedName(text).problem, /1 to 16 ASCII letters/, JSON.stringify(text));
});

test("a board's answers in plain words, and whether to send again", () => {
  const cases = [
    [
      201,
      { kept: [{ id: 'a', game: 1, score: 3300, frames: 594, rank: 4 }], token: 't' },
      { text: 'The board kept game 1 for Ann: 3300 points, at rank 4 of all time.', done: true },
    ],
    [
      201,
      {
        kept: [
          { id: 'a', game: 2, score: 1, frames: 9, rank: 7 },
          { id: 'b', game: 3, score: 900, frames: 99, rank: 2 },
        ],
      },
      {
        text: 'The board kept games 2 and 3 for Ann; the best, 900 points, at rank 2 of all time.',
        done: true,
      },
    ],
    [
      201,
      { kept: [{ id: 'a', game: 1, score: 1, frames: 9, rank: 1 }] },
      { text: 'The board kept game 1 for Ann: 1 point, at rank 1 of all time.', done: true },
    ],
    [
      201,
      { kept: [{ id: 'a', game: 5, score: 0, frames: 9, rank: null }] },
      {
        text: "The board kept game 5 for Ann, unlisted: Ann's best 100 games are better.",
        done: true,
      },
    ],
    [
      409,
      { error: 'already_kept', kept: ['a'] },
      { text: 'The board already has every game of this run.', done: true },
    ],
    [
      409,
      { error: 'kept_under_another_run', detail: 'game 1' },
      { text: 'The board already has these games, sent with another run (game 1).', done: true },
    ],
    [
      403,
      { error: 'name_taken' },
      { text: 'The name Ann belongs to another player on this board; choose another name.' },
    ],
    [
      422,
      { error: 'differs', detail: 'game 1: frame 7 differs' },
      {
        text: 'The board refused the run: it does not play as recorded (game 1: frame 7 differs).',
        done: true,
      },
    ],
    [
      422,
      { error: 'too_soon', detail: 'wait' },
      {
        text: 'The board says the run came sooner than its games take to play (wait); try again in a moment.',
        retry: true,
      },
    ],
    [
      429,
      { error: 'too_many' },
      {
        text: 'The board has had too many games from this address; try again in a minute.',
        retry: true,
      },
    ],
    [503, null, { text: 'The board is not answering just now; try again later.', retry: true }],
    [
      413,
      { error: 'too_large', detail: 'over 1 MiB' },
      { text: 'The run is too large for the board (over 1 MiB).', done: true },
    ],
    [
      418,
      { detail: 'x'.repeat(1000) },
      { text: `The board refused the run (status 418 (${'x'.repeat(300)}\u2026)).`, done: true },
    ],
  ];
  for (const [status, answer, told] of cases)
    assert.deepEqual(describeAnswer(status, answer, { name: 'Ann' }), told, `${status}`);
  assert.deepEqual(describeAnswer(0, null, { name: 'Ann', why: 'Failed to fetch' }), {
    text: 'The board did not answer (Failed to fetch); try again later.',
    retry: true,
  });
});
