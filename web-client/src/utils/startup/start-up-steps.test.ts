import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { silenceConsole } from './console';
import { installIdleCallbackPolyfill } from './idle-callback';

describe('idle scheduler stand-in', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs the callback after 1 ms with the rest of a 50 ms budget', () => {
    const target = {} as Pick<Window, 'requestIdleCallback' | 'cancelIdleCallback'>;
    installIdleCallbackPolyfill(target);
    const remaining: number[] = [];
    target.requestIdleCallback((deadline) => {
      remaining.push(deadline.timeRemaining());
      vi.advanceTimersByTime(60);
      remaining.push(deadline.timeRemaining());
    });
    expect(remaining).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(remaining).toEqual([49, 0]);
  });

  it('can be cancelled, and leaves a native scheduler alone', () => {
    const target = {} as Pick<Window, 'requestIdleCallback' | 'cancelIdleCallback'>;
    installIdleCallbackPolyfill(target);
    const work = vi.fn();
    target.cancelIdleCallback(target.requestIdleCallback(work));
    vi.advanceTimersByTime(10);
    expect(work).not.toHaveBeenCalled();

    const nativeRequest = vi.fn();
    const native = { requestIdleCallback: nativeRequest, cancelIdleCallback: vi.fn() };
    installIdleCallbackPolyfill(native as never);
    expect(native.requestIdleCallback).toBe(nativeRequest);
  });
});

describe('console outside development', () => {
  it('drops plain messages and keeps warnings and errors', () => {
    const saved = { log: console.log, info: console.info, debug: console.debug, trace: console.trace, warn: console.warn, error: console.error };
    try {
      silenceConsole(false);
      expect(console.log).not.toBe(saved.log);
      expect(console.info).not.toBe(saved.info);
      expect(console.warn).toBe(saved.warn);
      expect(console.error).toBe(saved.error);
    } finally {
      Object.assign(console, saved);
    }
  });

  it('leaves development builds alone', () => {
    const log = console.log;
    silenceConsole(true);
    expect(console.log).toBe(log);
  });
});
