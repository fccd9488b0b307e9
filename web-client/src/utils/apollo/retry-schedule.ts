// Back-off of the subscription socket. A user who comes back to the window (focus, click, key,
// visible tab, network online) should not sit out a 30 s wait: those events cut the wait short.

const BASE_DELAY_MS = 1000;
const MAX_DELAY_MS = 30000;
const JITTER_SHARE = 0.2;

/** Base wait before retry number `retries` (0 for the first): 1 s, 1 s, 2 s, 4 s … capped at 30 s. */
export function retryBaseDelay(retries: number): number {
  return Math.min(BASE_DELAY_MS * 2 ** Math.max(0, retries - 1), MAX_DELAY_MS);
}

/** Base wait plus a jitter of 0 to floor(base × 0.2) ms, both ends included. */
export function retryDelay(retries: number, random: () => number = Math.random): number {
  const base = retryBaseDelay(retries);
  const maxJitter = Math.floor(base * JITTER_SHARE);
  return base + Math.min(maxJitter, Math.floor(random() * (maxJitter + 1)));
}

/**
 * One per page: at most one retry wait runs at a time, and the force-immediate flag is shared by
 * every trigger.
 */
export class RetryScheduler {
  private forceImmediate = false;
  private pending: { resolve: () => void; timer: ReturnType<typeof setTimeout> } | null = null;

  constructor(private readonly random: () => number = Math.random) {}

  /** Ends a wait in progress at once, and makes the next wait not wait at all. */
  triggerImmediate(): void {
    this.forceImmediate = true;
    const pending = this.pending;
    if (pending) {
      this.pending = null;
      clearTimeout(pending.timer);
      pending.resolve();
    }
  }

  async wait(retries: number): Promise<void> {
    if (this.forceImmediate) {
      this.forceImmediate = false;
      return;
    }
    await new Promise<void>((resolve) => {
      const timer = setTimeout(() => {
        this.pending = null;
        resolve();
      }, retryDelay(retries, this.random));
      this.pending = { resolve, timer };
    });
    this.forceImmediate = false;
  }
}

export const retryScheduler = new RetryScheduler();

let triggersInstalled = false;

/** Installs the page-wide triggers once; later calls do nothing. */
export function installImmediateRetryTriggers(scheduler: RetryScheduler = retryScheduler): void {
  if (triggersInstalled) return;
  triggersInstalled = true;
  const trigger = () => scheduler.triggerImmediate();
  window.addEventListener('focus', trigger);
  window.addEventListener('online', trigger);
  document.addEventListener('click', trigger, true);
  document.addEventListener('keydown', trigger, true);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') trigger();
  });
}
