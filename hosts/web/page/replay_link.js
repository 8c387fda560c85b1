// A replay shared as a link (docs/replay-format.md, "The link"): its compact
// text compressed with DEFLATE in zlib's raw format and written in base64url
// after "#replay=" in the address's fragment, which no server sees. Read with
// the terminal program's rules and in its words, so a link the page refuses
// is one `korvand --replay LINK` refuses the same way.
export const FRAGMENT = '#replay=';
// The most a link's replay may inflate to, and the longest link read.
export const MOST_INFLATED_BYTES = 1048576;
export const MOST_LINK_BYTES = 2 * 1048576;
export const COMPACT_MAGIC = 'korvand-compact-replay';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const VALUES = new Map([...ALPHABET].map((c, i) => [c, i]));

export function encodeBase64Url(bytes) {
  let text = '';
  let bits = 0;
  let count = 0;
  for (const byte of bytes) {
    bits = ((bits << 8) | byte) & 0xffff;
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += ALPHABET[(bits >> count) & 0x3f];
    }
  }
  if (count > 0) text += ALPHABET[(bits << (6 - count)) & 0x3f];
  return text;
}

// The bytes, or null for a text with a character that is not of base64url;
// the bits of a last partial byte are dropped, as the terminal drops them.
export function decodeBase64Url(text) {
  const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
  let made = 0;
  let bits = 0;
  let count = 0;
  for (const c of text) {
    const value = VALUES.get(c);
    if (value === undefined) return null;
    bits = ((bits << 6) | value) & 0xffff;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes[made++] = (bits >> count) & 0xff;
    }
  }
  return bytes.subarray(0, made);
}

export async function deflateRaw(text) {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Inflates `bytes`, reading no more than `most` bytes out: { bytes } or {
// fault } with fault 'cut short', 'damaged' or 'too large'. A stream the
// inflater refuses as it reads is damaged (trailing bytes included); one it
// refuses only at the close stops before its end.
export async function inflateRaw(bytes, most = MOST_INFLATED_BYTES) {
  const inflater = new DecompressionStream('deflate-raw');
  const writer = inflater.writable.getWriter();
  const reader = inflater.readable.getReader();
  const parts = [];
  let size = 0;
  let tooLarge = false;
  const reading = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      size += value.length;
      if (size > most) {
        tooLarge = true;
        await reader.cancel();
        return;
      }
      parts.push(value);
    }
  })().catch(() => {});
  let fault = null;
  try {
    await writer.write(bytes);
  } catch {
    fault = 'damaged';
  }
  if (fault === null) {
    try {
      await writer.close();
    } catch {
      fault = 'cut short';
    }
  }
  await reading;
  if (tooLarge) return { fault: 'too large' };
  if (fault) return { fault };
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return { bytes: out };
}

// `address` is the page's, without a fragment.
export async function linkOfText(compactText, address) {
  return `${address}${FRAGMENT}${encodeBase64Url(await deflateRaw(compactText))}`;
}

const refused = (what) => ({ problem: `the link ${what}` });

// A link (or its fragment alone) read as far as its compact text: { bytes }
// or { problem }, the line that says why it is none. The text's own faults
// (a newer version, a check that does not match) are the replay reader's to
// tell.
export async function readReplayLink(link) {
  if (link.length > MOST_LINK_BYTES)
    return refused(`is too long: a link holds at most ${MOST_LINK_BYTES} characters`);
  const at = link.indexOf(FRAGMENT);
  if (at < 0) return refused(`holds no replay: it has no "${FRAGMENT}"`);
  const payload = link.slice(at + FRAGMENT.length);
  if (payload === '') return refused(`holds no replay: nothing follows "${FRAGMENT}"`);
  const bytes = decodeBase64Url(payload);
  if (bytes === null)
    return refused('is damaged: its replay has a character that is not of base64url');
  const inflated = await inflateRaw(bytes);
  switch (inflated.fault) {
    case 'cut short':
      return refused('is cut short: its replay stops before its end');
    case 'damaged':
      return refused('is damaged: its replay does not inflate');
    case 'too large':
      return refused(`is too large: its replay inflates to more than ${MOST_INFLATED_BYTES} bytes`);
    default:
      break;
  }
  const magic = new TextEncoder().encode(COMPACT_MAGIC);
  if (!magic.every((byte, i) => inflated.bytes[i] === byte))
    return refused('is damaged: it holds no compact replay');
  return { bytes: inflated.bytes };
}
