// A local storage for the hall of fame's tests, as a browser's behaves: its
// items are strings, and past `quota` characters a write is refused as a
// full storage refuses it.
export class FakeStorage {
  constructor(items = {}, quota = Infinity) {
    this.items = new Map(Object.entries(items));
    this.quota = quota;
  }

  used() {
    let total = 0;
    for (const [key, value] of this.items) total += key.length + value.length;
    return total;
  }

  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }

  setItem(key, value) {
    const text = String(value);
    const before = this.items.get(key);
    const grows =
      key.length + text.length - (before === undefined ? 0 : key.length + before.length);
    if (this.used() + grows > this.quota) {
      throw new DOMException('the quota is exceeded', 'QuotaExceededError');
    }
    this.items.set(key, text);
  }

  removeItem(key) {
    this.items.delete(key);
  }

  keys() {
    return [...this.items.keys()];
  }
}
