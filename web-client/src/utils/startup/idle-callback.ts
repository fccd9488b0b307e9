type IdleWindow = Pick<Window, 'requestIdleCallback' | 'cancelIdleCallback'>;

/** Older web views have no idle scheduler; a 1 ms timer with a 50 ms budget stands in for it. */
export function installIdleCallbackPolyfill(target: IdleWindow = window): void {
  if (typeof target.requestIdleCallback === 'function') return;
  target.requestIdleCallback = ((callback: IdleRequestCallback) => {
    const start = Date.now();
    return setTimeout(() => {
      callback({
        didTimeout: false,
        timeRemaining: () => Math.max(0, 50 - (Date.now() - start)),
      });
    }, 1) as unknown as number;
  }) as Window['requestIdleCallback'];
  target.cancelIdleCallback = ((handle: number) => clearTimeout(handle)) as Window['cancelIdleCallback'];
}

/** Runs work when the browser is idle, and at the latest after `timeout` ms. */
export function runWhenIdle(work: () => void, timeout: number): void {
  if (typeof window.requestIdleCallback === 'function') {
    window.requestIdleCallback(() => work(), { timeout });
  } else {
    setTimeout(work, 1);
  }
}
