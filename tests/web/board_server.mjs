// The real board (korvand-board, built in build/) on a free port of
// 127.0.0.1, with its SQLite file in a scratch folder of its own, for the
// page's tests of its board client.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { siteDir } from './site_server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const boardBinary =
  process.env.KORVAND_BOARD ?? join(here, '..', '..', 'build', 'korvand-board');
export const noBoard = existsSync(boardBinary)
  ? false
  : `there is no korvand-board at ${boardBinary} (KORVAND_BOARD names it)`;

// How long the board may take to say where it listens, on a loaded machine.
const START_MILLIS = 30000;

// Started with the site beside it (`site`), or not; `allowOrigins` the
// origins of pages elsewhere that may call it. { url (with no '/' at its
// end), stop() }.
export async function startBoard({ site = true, allowOrigins = [] } = {}) {
  const dir = await mkdtemp(join(tmpdir(), 'korvand-board-page-'));
  const args = ['--listen', '127.0.0.1:0', '--db', `sqlite:${join(dir, 'board.sqlite')}`];
  if (site) args.push('--site', siteDir);
  for (const origin of allowOrigins) args.push('--allow-origin', origin);
  const child = spawn(boardBinary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`waited ${START_MILLIS / 1000} s for the board to listen: ${said}`)),
      START_MILLIS,
    );
    const read = (chunk) => {
      said += chunk;
      const listening = /listening on (http:\/\/\S+?)\/?\n/.exec(said);
      if (listening) {
        clearTimeout(timer);
        resolve(listening[1]);
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (status) => {
      clearTimeout(timer);
      reject(new Error(`the board ended with status ${status} before it listened: ${said}`));
    });
  });
  const ended = new Promise((resolve) => child.on('exit', resolve));
  return {
    url,
    async stop() {
      child.kill('SIGTERM');
      await ended;
      await rm(dir, { recursive: true, force: true });
    },
  };
}

// GET `path` of the board: its JSON.
export async function boardJson(board, path) {
  const response = await fetch(`${board.url}${path}`);
  return { status: response.status, body: await response.json() };
}
