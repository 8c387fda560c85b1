// A gamepad of the standard mapping as the game's keys: the stick or the
// d-pad steers (left, right, and up stops the sight as the arrow does), the
// bottom button fires, the left one stops the sight, Start is Enter, and
// the top and right buttons answer the game-over question's Y and N. A key
// goes to the game when its control becomes held, so a held button is one
// press, as a held key on the keyboard is not meant to be more.

// The standard mapping's buttons.
const Button = Object.freeze({
  BOTTOM: 0,
  RIGHT: 1,
  LEFT: 2,
  TOP: 3,
  START: 9,
  UP: 12,
  LEFT_PAD: 14,
  RIGHT_PAD: 15,
});

// How far the stick leans before it counts, and how far back it must come
// before it stops counting, so a stick held near the edge is one press.
export const STICK_LEANS = 0.5;
export const STICK_RETURNS = 0.3;

const pressed = (pad, button) => pad.buttons[button]?.pressed === true;

// The stick's lean along `axis` (0 across, 1 up and down, up negative) in
// `sign`'s direction, when it is the stick's main direction.
function leans(pad, axis, sign, held) {
  const along = (pad.axes[axis] ?? 0) * sign;
  const across = Math.abs(pad.axes[1 - axis] ?? 0);
  return along > (held ? STICK_RETURNS : STICK_LEANS) && along >= across;
}

// Each control: the key (keys.js names it) and whether the pad holds it,
// given whether it was held at the last poll.
export const CONTROLS = Object.freeze([
  { key: 'F10', held: (pad) => pressed(pad, Button.BOTTOM) },
  {
    key: 'ArrowUp',
    held: (pad, was) =>
      pressed(pad, Button.LEFT) || pressed(pad, Button.UP) || leans(pad, 1, -1, was),
  },
  {
    key: 'ArrowLeft',
    held: (pad, was) => pressed(pad, Button.LEFT_PAD) || leans(pad, 0, -1, was),
  },
  {
    key: 'ArrowRight',
    held: (pad, was) => pressed(pad, Button.RIGHT_PAD) || leans(pad, 0, 1, was),
  },
  { key: 'Enter', held: (pad) => pressed(pad, Button.START) },
  { key: 'y', held: (pad) => pressed(pad, Button.TOP) },
  { key: 'n', held: (pad) => pressed(pad, Button.RIGHT) },
]);

// The pads' controls from one poll to the next. `poll(pads)` takes what
// navigator.getGamepads() gives, compares it with the last poll by value
// (a browser may hand the same objects again or new ones), calls
// `press(key)` for each control that became held, and says whether a pad
// of the standard mapping is there.
export class GamepadKeys {
  constructor(press) {
    this.press = press;
    this.held = new Map(); // pad index -> the set of keys held at the last poll
  }

  poll(pads) {
    const seen = new Set();
    for (const pad of pads ?? []) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      seen.add(pad.index);
      const before = this.held.get(pad.index) ?? new Set();
      const now = new Set();
      for (const { key, held } of CONTROLS) {
        if (!held(pad, before.has(key))) continue;
        now.add(key);
        if (!before.has(key)) this.press(key);
      }
      this.held.set(pad.index, now);
    }
    for (const index of this.held.keys()) if (!seen.has(index)) this.held.delete(index);
    return seen.size > 0;
  }
}

// Polls the pads at each animation frame while one is connected and calls
// `press(key)` for their presses and `inUse(used)` when a pad comes or the
// last one goes.
export function watchGamepads(window, { press, inUse }) {
  const keys = new GamepadKeys(press);
  const pads = () => {
    try {
      return window.navigator.getGamepads?.() ?? [];
    } catch {
      return []; // refused to the page (a permissions policy)
    }
  };
  let used = false;
  let polling = false;
  function poll() {
    const present = keys.poll(pads());
    if (present !== used) {
      used = present;
      inUse(used);
    }
    polling = present;
    if (polling) window.requestAnimationFrame(poll);
  }
  const start = () => {
    if (!polling) poll();
  };
  window.addEventListener('gamepadconnected', start);
  window.addEventListener('gamepaddisconnected', start);
  // A pad the browser already shows the page, as after a reload.
  start();
}
