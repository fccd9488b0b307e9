// After a deployment, an open page may ask for code chunks that no longer exist. One reload
// fetches the new entry page and its chunks.

export const RELOAD_FLAG_KEY = 'app-reload-attempted';

const CHUNK_ERROR_FRAGMENTS = [
  'Failed to fetch dynamically imported module',
  'Importing a module script failed',
  'error loading dynamically imported module',
];

export function isChunkErrorMessage(message: string | null | undefined): boolean {
  return typeof message === 'string' && CHUNK_ERROR_FRAGMENTS.some((f) => message.includes(f));
}

export interface ReloadGuard {
  /** Reloads unless a reload for a chunk error is already under way; true when it reloaded. */
  reloadOnce(): boolean;
  /** A chunk loaded after the page load: the next stale chunk may reload again. */
  chunkLoaded(): void;
}

export function createReloadGuard(
  storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> = window.sessionStorage,
  reload: () => void = () => window.location.reload(),
): ReloadGuard {
  return {
    reloadOnce() {
      try {
        if (storage.getItem(RELOAD_FLAG_KEY) === 'true') return false;
        storage.setItem(RELOAD_FLAG_KEY, 'true');
      } catch {
        // Without session storage there is no loop guard; one reload is still the best answer.
      }
      reload();
      return true;
    },
    chunkLoaded() {
      try {
        storage.removeItem(RELOAD_FLAG_KEY);
      } catch {
        // Nothing to clear.
      }
    },
  };
}

let pageGuard: ReloadGuard | null = null;

export function reloadGuard(): ReloadGuard {
  pageGuard ??= createReloadGuard();
  return pageGuard;
}

function messageOf(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  const message = (value as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : undefined;
}

/**
 * Installs the page-wide recovery: an uncaught chunk error reloads the page once and is not
 * reported further. The flag is cleared only once a chunk has loaded after the page load, so a
 * chunk that keeps failing (offline with a cached entry page) cannot reload the page forever.
 */
export function handleChunkLoadErrors(target: Window = window, guard: ReloadGuard = reloadGuard()): void {
  const onChunkError = (message: string | undefined, event: Event) => {
    if (!isChunkErrorMessage(message)) return;
    event.preventDefault();
    guard.reloadOnce();
  };
  target.addEventListener('error', (event: ErrorEvent) => onChunkError(event.message || messageOf(event.error), event));
  target.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => onChunkError(messageOf(event.reason), event));
}
