import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RetryScheduler, installImmediateRetryTriggers, retryBaseDelay, retryDelay } from './retry-schedule';

describe('socket back-off', () => {
  it.each([
    [0, 1000],
    [1, 1000],
    [2, 2000],
    [3, 4000],
    [4, 8000],
    [5, 16000],
    [6, 30000],
    [12, 30000],
  ])('retry %i waits %i ms before jitter', (retries, base) => {
    expect(retryBaseDelay(retries)).toBe(base);
  });

  it.each([
    [0, 0, 1000],
    [0, 0.99999, 1200],
    [3, 0.5, 4400],
    [6, 0.99999, 36000],
  ])('retry %i with random %f waits %i ms (jitter 0..20 %% inclusive)', (retries, random, expected) => {
    expect(retryDelay(retries, () => random)).toBe(expected);
  });
});

describe('retry waits', () => {
  // The page's triggers are installed once, for one scheduler.
  const pageScheduler = new RetryScheduler(() => 0);
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  async function settledAfter(promise: Promise<void>, ms: number): Promise<boolean> {
    let done = false;
    void promise.then(() => {
      done = true;
    });
    await vi.advanceTimersByTimeAsync(ms);
    return done;
  }

  it('waits out the back-off when nothing happens', async () => {
    const scheduler = new RetryScheduler(() => 0);
    const wait = scheduler.wait(3);
    expect(await settledAfter(wait, 3999)).toBe(false);
    expect(await settledAfter(wait, 1)).toBe(true);
  });

  it('a trigger cuts a wait in progress short, and the following wait is full again', async () => {
    const scheduler = new RetryScheduler(() => 0);
    const first = scheduler.wait(6);
    await vi.advanceTimersByTimeAsync(100);
    scheduler.triggerImmediate();
    expect(await settledAfter(first, 0)).toBe(true);
    const second = scheduler.wait(1);
    expect(await settledAfter(second, 999)).toBe(false);
    expect(await settledAfter(second, 1)).toBe(true);
  });

  it('a trigger before the wait begins skips that one wait only', async () => {
    const scheduler = new RetryScheduler(() => 0);
    scheduler.triggerImmediate();
    expect(await settledAfter(scheduler.wait(6), 0)).toBe(true);
    expect(await settledAfter(scheduler.wait(6), 29999)).toBe(false);
  });

  it.each([
    ['focus', () => window.dispatchEvent(new Event('focus'))],
    ['online', () => window.dispatchEvent(new Event('online'))],
    ['click', () => document.body.dispatchEvent(new MouseEvent('click', { bubbles: true }))],
    ['key press', () => document.body.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, key: 'a' }))],
    ['visible page', () => document.dispatchEvent(new Event('visibilitychange'))],
  ])('the page event "%s" ends the wait', async (_name, fire) => {
    installImmediateRetryTriggers(pageScheduler);
    const wait = pageScheduler.wait(6);
    expect(await settledAfter(wait, 10)).toBe(false);
    fire();
    expect(await settledAfter(wait, 0)).toBe(true);
  });
});
