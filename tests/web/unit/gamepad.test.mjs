// A gamepad's controls as the game's keys: one key when a control becomes
// held, none while it stays held, whether the browser hands new objects at
// each poll or the same ones changed; the stick's main direction alone, and
// a stick near the edge one press; pads of another mapping left alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GamepadKeys } from '../../../hosts/web/page/gamepad.js';

// A pad of the standard mapping holding `buttons` (their numbers), its
// stick at `axes`.
function pad({ buttons = [], axes = [0, 0], index = 0, mapping = 'standard' } = {}) {
  return {
    index,
    mapping,
    connected: true,
    axes: [...axes, 0, 0],
    buttons: Array.from({ length: 17 }, (_, i) => ({
      pressed: buttons.includes(i),
      value: buttons.includes(i) ? 1 : 0,
    })),
  };
}

function watched() {
  const pressed = [];
  return { pressed, keys: new GamepadKeys((key) => pressed.push(key)) };
}

test('each button and direction gives its key once, when it becomes held', () => {
  for (const { held, key } of [
    { held: { buttons: [0] }, key: 'F10' },
    { held: { buttons: [2] }, key: 'ArrowUp' },
    { held: { buttons: [12] }, key: 'ArrowUp' },
    { held: { axes: [0, -0.9] }, key: 'ArrowUp' },
    { held: { buttons: [14] }, key: 'ArrowLeft' },
    { held: { axes: [-0.9, 0] }, key: 'ArrowLeft' },
    { held: { buttons: [15] }, key: 'ArrowRight' },
    { held: { axes: [0.9, 0.2] }, key: 'ArrowRight' },
    { held: { buttons: [9] }, key: 'Enter' },
    { held: { buttons: [3] }, key: 'y' },
    { held: { buttons: [1] }, key: 'n' },
  ]) {
    const { pressed, keys } = watched();
    const what = JSON.stringify(held);
    assert.equal(keys.poll([pad()]), true);
    assert.deepEqual(pressed, [], `${what}: nothing before`);
    keys.poll([pad(held)]);
    keys.poll([pad(held)]);
    keys.poll([pad(held)]);
    assert.deepEqual(pressed, [key], `${what}: one press while held`);
    keys.poll([pad()]);
    keys.poll([pad(held)]);
    assert.deepEqual(pressed, [key, key], `${what}: released and held again`);
  }
});

test('the same pad object changed between polls is compared by its values', () => {
  const { pressed, keys } = watched();
  const same = pad();
  keys.poll([same]);
  same.buttons[0].pressed = true;
  keys.poll([same]);
  keys.poll([same]);
  same.buttons[0].pressed = false;
  keys.poll([same]);
  same.buttons[0].pressed = true;
  keys.poll([same]);
  assert.deepEqual(pressed, ['F10', 'F10']);
});

test('the stick counts in its main direction, and back near the edge it stays held', () => {
  const { pressed, keys } = watched();
  // A diagonal more across than up steers and does not stop the sight.
  keys.poll([pad({ axes: [-0.8, -0.6] })]);
  assert.deepEqual(pressed, ['ArrowLeft']);
  // Wavering about the lean that counts is still the one press.
  for (const across of [-0.45, -0.55, -0.4, -0.6, -0.35]) keys.poll([pad({ axes: [across, 0] })]);
  assert.deepEqual(pressed, ['ArrowLeft']);
  // Back near the middle, then over again: a second press.
  keys.poll([pad({ axes: [-0.2, 0] })]);
  keys.poll([pad({ axes: [-0.6, 0] })]);
  assert.deepEqual(pressed, ['ArrowLeft', 'ArrowLeft']);
  // A lean under the one that counts is none.
  keys.poll([pad({ axes: [0.45, 0] })]);
  assert.deepEqual(pressed, ['ArrowLeft', 'ArrowLeft']);
});

test('two pads each press on their own; other mappings and gone pads are none', () => {
  const { pressed, keys } = watched();
  keys.poll([pad({ buttons: [0] }), pad({ index: 1 })]);
  keys.poll([pad({ buttons: [0] }), pad({ index: 1, buttons: [0] })]);
  assert.deepEqual(pressed, ['F10', 'F10']);
  assert.equal(keys.poll([null, pad({ index: 1, mapping: '', buttons: [3] })]), false);
  assert.equal(keys.poll([{ ...pad({ buttons: [3] }), connected: false }]), false);
  assert.equal(keys.poll(undefined), false);
  assert.deepEqual(pressed, ['F10', 'F10']);
  // A pad that comes back starts afresh: what it holds is a press.
  keys.poll([pad({ buttons: [0] })]);
  assert.deepEqual(pressed, ['F10', 'F10', 'F10']);
});
