// The "Best games" list beside the game: the kept games, best first, each
// with its options and its replay to download, the whole table to export
// as the terminal program's scores.json, and the games this page could not
// keep, with their replays still to download. Each kept game can be shared
// as a link (share_link.js).
import { tableText } from './hall_of_fame.js';

const fileDate = (endedAt) => endedAt.replace(/[^0-9]+/g, '');

export class BestGames {
  // `section` is the list's element; `games()` resolves to the kept games;
  // `share(rank)` shows the link of the game at `rank`.
  constructor(section, games, share) {
    this.section = section;
    this.games = games;
    this.share = share;
    this.urls = [];
    this.unkept = []; // { game, why }: games of this visit that could not be kept
    this.listed = Promise.resolve();
  }

  get shown() {
    return !this.section.hidden;
  }

  url(text) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    this.urls.push(url);
    return url;
  }

  // A link that downloads `text` as the file `name`.
  link(text, name, label, description) {
    const link = document.createElement('a');
    link.href = this.url(text);
    link.download = name;
    link.textContent = label;
    if (description) link.setAttribute('aria-label', description);
    return link;
  }

  replayLink(game, description) {
    return this.link(
      game.replay,
      `korvand-${fileDate(game.ended_at)}-${game.score}.replay`,
      'Download',
      description,
    );
  }

  // A game the storage refused: listed apart, its replay still offered.
  notKept(game, why) {
    this.unkept.unshift({ game, why });
    this.unkept.length = Math.min(this.unkept.length, 10);
  }

  // Lists the table anew; resolves when it is listed.
  list() {
    this.listed = this.listed.then(() => this.fill());
    return this.listed;
  }

  async fill() {
    let games = [];
    let problem = null;
    try {
      games = await this.games();
    } catch (error) {
      problem = error;
    }
    for (const url of this.urls.splice(0)) URL.revokeObjectURL(url);
    const body = this.section.querySelector('#best-table tbody');
    body.replaceChildren();
    games.forEach((game, i) => {
      const rank = i + 1;
      const row = body.insertRow();
      for (const value of [rank, game.score, game.ended_at, game.frames, game.options]) {
        row.insertCell().textContent = String(value);
      }
      row.insertCell().append(this.replayLink(game, `Download the replay of rank ${rank}`));
      const share = document.createElement('button');
      share.type = 'button';
      share.textContent = 'Share';
      share.setAttribute('aria-label', `Share the game of rank ${rank} as a link`);
      share.addEventListener('click', () => this.share(rank));
      row.insertCell().append(share);
    });
    this.section.querySelector('#best-table').hidden = games.length === 0;
    const empty = this.section.querySelector('#best-empty');
    empty.hidden = games.length > 0;
    empty.textContent = problem
      ? `The kept games cannot be read: the browser's storage refused (${problem.name}).`
      : 'No game has been kept yet: each one played to its end is.';
    const exported = this.section.querySelector('#best-export');
    exported.replaceChildren();
    if (games.length > 0) {
      exported.append(
        this.link(
          tableText(games),
          'scores.json',
          'Export the table',
          'Export the table as scores.json',
        ),
        ' (the terminal program reads it as its scores.json)',
      );
    }
    const unkept = this.section.querySelector('#best-unkept');
    unkept.replaceChildren();
    unkept.hidden = this.unkept.length === 0;
    for (const { game, why } of this.unkept) {
      const item = document.createElement('li');
      item.append(
        `Not kept (${why}): score ${game.score}, ended ${game.ended_at}, ${game.frames} frames `,
        this.replayLink(game, `Download the replay of the game of score ${game.score} not kept`),
      );
      unkept.append(item);
    }
  }
}
