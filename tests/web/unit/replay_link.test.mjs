// The link's codec without a browser: base64url as RFC 4648 writes it, and
// every way a link is refused, each in the terminal program's words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FRAGMENT,
  MOST_INFLATED_BYTES,
  MOST_LINK_BYTES,
  decodeBase64Url,
  deflateRaw,
  encodeBase64Url,
  inflateRaw,
  linkOfText,
  readReplayLink,
} from '../../../hosts/web/page/replay_link.js';

const COMPACT = 'korvand-compact-replay 2\ngame\noptions fps 10 alt-keys off\ncheck 0\n';

test('base64url is RFC 4648 section 5 without padding, every length and byte', () => {
  for (let length = 0; length < 40; ++length) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 97 + length * 31) % 256);
    const text = encodeBase64Url(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64url'), `${length} bytes`);
    assert.deepEqual(decodeBase64Url(text), bytes, `${length} bytes back`);
  }
  const every = Uint8Array.from({ length: 256 }, (_, i) => i);
  assert.deepEqual(decodeBase64Url(encodeBase64Url(every)), every);
  for (const bad of ['ab+c', 'ab/c', 'abc=', 'ab c', 'ab%2B', 'abc\u00e9'])
    assert.equal(decodeBase64Url(bad), null, JSON.stringify(bad));
});

test('a link made of a compact text reads back as that text', async () => {
  const link = await linkOfText(COMPACT, 'http://127.0.0.1:8080/?fps=20');
  assert.ok(link.startsWith(`http://127.0.0.1:8080/?fps=20${FRAGMENT}`), link);
  for (const given of [link, link.slice(link.indexOf(FRAGMENT))]) {
    const read = await readReplayLink(given);
    assert.equal(read.problem, undefined);
    assert.equal(new TextDecoder().decode(read.bytes), COMPACT);
  }
});

// A stream that does not inflate, or has bytes after its end, the browser's
// inflater finds as it reads; node's tells only at the close, or lets them
// pass: the page's suite checks those links in Chromium, beside the terminal.
test('inflating stops at the cap, and tells a stream cut short', async () => {
  const text = 'x'.repeat(1000);
  const deflated = await deflateRaw(text);
  assert.equal((await inflateRaw(deflated, 1000)).bytes.length, 1000);
  assert.deepEqual(await inflateRaw(deflated, 999), { fault: 'too large' });
  assert.deepEqual(await inflateRaw(deflated.subarray(0, deflated.length - 1)), {
    fault: 'cut short',
  });
});

test('a link with no replay, a foreign character, cut short or too large is refused', async () => {
  const payload = async (text) => encodeBase64Url(await deflateRaw(text));
  const whole = await payload(COMPACT);
  const cases = [
    ['no fragment', 'http://127.0.0.1/', 'the link holds no replay: it has no "#replay="'],
    ['an empty payload', `x${FRAGMENT}`, 'the link holds no replay: nothing follows "#replay="'],
    [
      'a character out of base64url',
      `${FRAGMENT}${whole.slice(0, 5)}+${whole.slice(6)}`,
      'the link is damaged: its replay has a character that is not of base64url',
    ],
    [
      'a payload cut short',
      `${FRAGMENT}${whole.slice(0, whole.length - 4)}`,
      'the link is cut short: its replay stops before its end',
    ],
    [
      'a full replay rather than the compact form',
      `${FRAGMENT}${await payload('korvand-replay 2\n')}`,
      'the link is damaged: it holds no compact replay',
    ],
    [
      'a replay that inflates past the cap',
      `${FRAGMENT}${await payload(COMPACT + ' '.repeat(MOST_INFLATED_BYTES))}`,
      `the link is too large: its replay inflates to more than ${MOST_INFLATED_BYTES} bytes`,
    ],
    [
      'a link too long',
      `${FRAGMENT}${'A'.repeat(MOST_LINK_BYTES)}`,
      `the link is too long: a link holds at most ${MOST_LINK_BYTES} characters`,
    ],
  ];
  for (const [name, link, said] of cases)
    assert.deepEqual(await readReplayLink(link), { problem: said }, name);
});
