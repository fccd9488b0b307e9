// The data folder of this run's servers, for tests that arrange or read back what no page can
// (another team's rows, stored room state).
import { execFileSync } from 'node:child_process';
import path from 'node:path';

export function runDataDir(): string {
  const dir = process.env.QV_DATA_DIR;
  if (!dir) throw new Error('QV_DATA_DIR is not set: the servers are started by the global setup');
  return dir;
}

/** Runs `statements` on the workspace server's database with the sqlite3 shell; returns its output. */
export function sqlite(statements: string): string {
  return execFileSync('sqlite3', ['-cmd', '.timeout 5000', path.join(runDataDir(), 'workspace.sqlite3'), statements], { encoding: 'utf8' });
}
