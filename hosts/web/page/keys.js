// The bytes an xterm sends for the keys the game reads, so the page's key
// events go to the same key decoder as a terminal's.
export const KEY_BYTES = Object.freeze({
  F1: '\x1bOP',
  F10: '\x1b[21~',
  ArrowUp: '\x1b[A',
  ArrowDown: '\x1b[B',
  ArrowRight: '\x1b[C',
  ArrowLeft: '\x1b[D',
  Home: '\x1b[H',
  End: '\x1b[F',
  Insert: '\x1b[2~',
  Delete: '\x1b[3~',
  PageUp: '\x1b[5~',
  PageDown: '\x1b[6~',
  Enter: '\r',
  Backspace: '\x7f',
  Escape: '\x1b',
});

// The bytes of a key event, or null for a key the game has no use for (or
// one the browser keeps: with Ctrl, Alt or Meta).
export function bytesOfKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  if (event.key in KEY_BYTES) return KEY_BYTES[event.key];
  if ([...event.key].length === 1) return event.key;
  return null;
}
