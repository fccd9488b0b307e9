import { describe, expect, it, vi } from 'vitest';
import { createReloadGuard, handleChunkLoadErrors, RELOAD_FLAG_KEY } from './chunk-errors';

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
    items,
  };
}

function setup() {
  const storage = memoryStorage();
  const reload = vi.fn();
  const guard = createReloadGuard(storage, reload);
  const target = new EventTarget() as unknown as Window;
  handleChunkLoadErrors(target, guard);
  return { storage, reload, guard, target };
}

const STALE = 'Failed to fetch dynamically imported module: https://app/assets/Tasks-1a2b.js';

function uncaught(target: Window, message: string): Event {
  const event = new ErrorEvent('error', { message, cancelable: true });
  target.dispatchEvent(event);
  return event;
}

function rejected(target: Window, reason: unknown): Event {
  const event = new Event('unhandledrejection', { cancelable: true }) as Event & { reason: unknown };
  event.reason = reason;
  target.dispatchEvent(event);
  return event;
}

describe('global chunk-error recovery', () => {
  it('two stale-chunk errors in one page load cause one reload, and neither is reported', () => {
    const { reload, target, storage } = setup();
    const first = uncaught(target, STALE);
    const second = rejected(target, new TypeError('Importing a module script failed.'));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(storage.items.get(RELOAD_FLAG_KEY)).toBe('true');
    expect(first.defaultPrevented).toBe(true);
    expect(second.defaultPrevented).toBe(true);
  });

  it.each([
    ['a plain error', 'Cannot read properties of undefined'],
    ['a network failure of data', 'Failed to fetch'],
  ])('%s is left alone', (_name, message) => {
    const { reload, target } = setup();
    expect(uncaught(target, message).defaultPrevented).toBe(false);
    expect(rejected(target, new Error(message)).defaultPrevented).toBe(false);
    expect(reload).not.toHaveBeenCalled();
  });

  it('after a chunk has loaded on the new page, a later stale chunk may reload again', () => {
    const { reload, target, guard } = setup();
    uncaught(target, STALE);
    guard.chunkLoaded();
    rejected(target, new Error('error loading dynamically imported module'));
    expect(reload).toHaveBeenCalledTimes(2);
  });
});
