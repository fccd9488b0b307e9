// The mail outbox of this run's servers (a temporary qv-e2e-* data folder), read as the person
// receiving the mail would.
import { expect } from '@playwright/test';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

/** The first match group of `pattern` in a mail to `to`, if one has been written. */
export function findInMail(to: string, pattern: RegExp): string | undefined {
  for (const folder of readdirSync(tmpdir()).filter((name) => name.startsWith('qv-e2e-'))) {
    const outbox = path.join(tmpdir(), folder, 'outbox');
    if (!existsSync(outbox)) continue;
    for (const file of readdirSync(outbox).filter((name) => name.endsWith('.eml'))) {
      const mail = readFileSync(path.join(outbox, file), 'utf8');
      const found = mail.includes(`To: ${to}\r\n`) ? mail.match(pattern)?.[1] : undefined;
      if (found) return found;
    }
  }
  return undefined;
}

/** Waits for the mail to `to` and returns the first match group of `pattern` in it. */
export async function fromMail(to: string, pattern: RegExp): Promise<string> {
  let found: string | undefined;
  await expect
    .poll(() => {
      found = findInMail(to, pattern);
      return found;
    })
    .toBeTruthy();
  return found!;
}
