// The game clock that page and worker share: hidden time left out, the
// state handed from one side to the other read the same, and a reading that
// never runs back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GameClock } from '../../../hosts/web/page/game_clock.js';

// A clock on a page time the test moves.
function clockAt(start = 1000) {
  const page = { millis: start };
  return { page, clock: new GameClock(() => page.millis) };
}

test('the game clock leaves out the time the tab was hidden', () => {
  const { page, clock } = clockAt();
  assert.equal(clock.millis(), 1000);
  page.millis = 1500;
  clock.hide();
  page.millis = 9000;
  assert.equal(clock.millis(), 1500, 'held while hidden');
  clock.show();
  page.millis = 9100;
  assert.equal(clock.millis(), 1600);
  assert.equal(clock.at(9100), 1600);
  // A second hide and show add up.
  clock.hide();
  page.millis = 10100;
  clock.show();
  assert.equal(clock.millis(), 1600);
});

test('hiding or showing twice changes nothing more', () => {
  const { page, clock } = clockAt();
  clock.hide();
  page.millis = 2000;
  clock.hide();
  page.millis = 3000;
  clock.show();
  clock.show();
  assert.equal(clock.millis(), 1000);
});

test('the other side reads the same clock from its state', () => {
  const { page, clock } = clockAt();
  page.millis = 1200;
  clock.hide();
  page.millis = 1700;
  clock.show();
  const other = new GameClock(() => page.millis, clock.state());
  page.millis = 2000;
  assert.equal(other.millis(), clock.millis());
  clock.hide();
  other.setState(clock.state());
  assert.equal(other.hidden, true);
  page.millis = 5000;
  assert.equal(other.millis(), 1500);
});

test('a reading never runs back when word of a hidden tab comes late', () => {
  const { page, clock } = clockAt();
  const other = new GameClock(() => page.millis, clock.state());
  page.millis = 1100;
  clock.hide();
  page.millis = 1150;
  assert.equal(other.millis(), 1150, 'not yet told');
  other.setState(clock.state());
  assert.equal(other.millis(), 1150, 'held where it stood, not taken back to 1100');
  page.millis = 2000;
  clock.show();
  other.setState(clock.state());
  page.millis = 2100;
  assert.equal(other.millis(), 1200);
});

test('a clock held for two reasons runs again only when both are released', () => {
  const { page, clock } = clockAt();
  clock.hide('best games');
  page.millis = 1500;
  clock.hide();
  page.millis = 2000;
  clock.show('best games');
  page.millis = 2500;
  assert.equal(clock.millis(), 1000, 'the tab is still hidden');
  clock.show();
  page.millis = 2600;
  assert.equal(clock.millis(), 1100);
  clock.show('never held');
  assert.equal(clock.hidden, false);
});
