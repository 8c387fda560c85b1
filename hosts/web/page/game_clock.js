// The game clock: the page's monotonic clock less the time the game was
// held (the tab hidden, or a dialog open beside the game), so a hidden tab
// holds the game. The page keeps it and tells the
// worker each change of its state; both read it the same way, and a
// reading never runs back, though the worker hears of a hidden tab a
// moment after the tab hid.
export class GameClock {
  // `now` gives the page's clock in milliseconds.
  constructor(now, { pausedMillis = 0, hiddenSince = null } = {}) {
    this.now = now;
    this.pausedMillis = pausedMillis;
    this.hiddenSince = hiddenSince;
    this.last = 0;
    this.holds = new Set(hiddenSince === null ? [] : ['hidden']);
  }

  get hidden() {
    return this.hiddenSince !== null;
  }

  // Holds the clock for `reason` ('hidden' by default) until each reason
  // held is released.
  hide(reason = 'hidden') {
    this.holds.add(reason);
    if (this.hiddenSince === null) this.hiddenSince = this.now();
  }

  show(reason = 'hidden') {
    this.holds.delete(reason);
    if (this.hiddenSince === null || this.holds.size > 0) return;
    this.pausedMillis += this.now() - this.hiddenSince;
    this.hiddenSince = null;
  }

  // What the other side needs to read the same clock.
  state() {
    return { pausedMillis: this.pausedMillis, hiddenSince: this.hiddenSince };
  }

  setState({ pausedMillis, hiddenSince }) {
    this.pausedMillis = pausedMillis;
    this.hiddenSince = hiddenSince;
  }

  // The game time of the page's time `pageMillis` (not held where hidden).
  at(pageMillis) {
    return pageMillis - this.pausedMillis;
  }

  // The game time now, in milliseconds.
  millis() {
    this.last = Math.max(this.last, this.at(this.hiddenSince ?? this.now()));
    return this.last;
  }
}
