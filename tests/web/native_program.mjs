// The terminal program this tree built, run beside the page to check what
// the page made; tests skip that check, saying why, where it is not built.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const binary = process.env.KORVAND_BINARY ?? join(here, '..', '..', 'build', 'korvand');
export const noBinary = existsSync(binary)
  ? false
  : `there is no native korvand at ${binary} (KORVAND_BINARY names it)`;

// Runs the program with `args`: { status, stdout, stderr }.
export function runNative(args, env = {}) {
  return new Promise((resolve) => {
    execFile(binary, args, { env: { ...process.env, ...env } }, (error, stdout, stderr) =>
      resolve({ status: error ? error.code : 0, stdout, stderr }),
    );
  });
}
