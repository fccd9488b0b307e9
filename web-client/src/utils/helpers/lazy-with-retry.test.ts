import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createReloadGuard, RELOAD_FLAG_KEY } from 'src/utils/startup/chunk-errors';
import { lazyWithRetry } from './lazy-with-retry';

function guardWith(flag: boolean) {
  const items = new Map<string, string>(flag ? [[RELOAD_FLAG_KEY, 'true']] : []);
  const storage = {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
  const reload = vi.fn();
  return { guard: createReloadGuard(storage, reload), reload, items };
}

function importerFailing(messages: string[]) {
  let calls = 0;
  const importer = vi.fn(() => {
    const message = messages[calls];
    calls += 1;
    return message === undefined ? Promise.resolve({ default: 'view' }) : Promise.reject(new Error(message));
  });
  return importer;
}

type Outcome = 'resolves' | 'rejects' | 'never settles';

describe('lazyWithRetry', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const table: Array<[name: string, failures: string[], reloadTried: boolean, outcome: Outcome, calls: number, reloads: number]> = [
    ['loads at once', [], false, 'resolves', 1, 0],
    ['a stale chunk is tried again a second later', ['Failed to fetch dynamically imported module: x.js'], false, 'resolves', 2, 0],
    ['a failed fetch twice reloads the page', ['Failed to fetch', 'Failed to fetch'], false, 'never settles', 2, 1],
    ['"chunk" in any case counts', ['Loading CHUNK 7 failed', 'Loading chunk 7 failed'], false, 'never settles', 2, 1],
    ['other errors pass on at once', ['x is not a function'], false, 'rejects', 1, 0],
    ['after a reload that did not help, the error is shown instead of reloading again', ['Failed to fetch', 'Failed to fetch'], true, 'rejects', 2, 0],
  ];

  it.each(table)('%s', async (_name, failures, reloadTried, outcome, calls, reloads) => {
    const { guard, reload } = guardWith(reloadTried);
    const importer = importerFailing(failures);
    let settled: Outcome = 'never settles';
    lazyWithRetry(importer, 1, guard)().then(
      () => (settled = 'resolves'),
      () => (settled = 'rejects'),
    );
    await vi.advanceTimersByTimeAsync(999);
    if (failures.length > 0 && outcome !== 'rejects') expect(importer).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10000);
    expect(settled).toBe(outcome);
    expect(importer).toHaveBeenCalledTimes(calls);
    expect(reload).toHaveBeenCalledTimes(reloads);
  });

  it('a successful load clears the reload mark, so a later deployment may reload again', async () => {
    const { guard, items } = guardWith(true);
    await lazyWithRetry(importerFailing([]), 1, guard)();
    expect(items.has(RELOAD_FLAG_KEY)).toBe(false);
  });
});
