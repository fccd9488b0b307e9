import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { isChunkErrorMessage, reloadGuard, type ReloadGuard } from 'src/utils/startup/chunk-errors';

export const CHUNK_RETRY_DELAY_MS = 1000;

function isRetryable(message: string): boolean {
  return isChunkErrorMessage(message) || message.includes('Failed to fetch') || message.toLowerCase().includes('chunk');
}

/**
 * Wraps a chunk import: a failed chunk load is tried again after a second; when no retry is left
 * the page reloads (once per loaded page) and the import never settles. Other errors pass on.
 */
export function lazyWithRetry<T>(
  importer: () => Promise<T>,
  retries = 1,
  guard: ReloadGuard = reloadGuard(),
): () => Promise<T> {
  const attempt = (left: number): Promise<T> =>
    importer().then(
      (module) => {
        guard.chunkLoaded();
        return module;
      },
      (error: unknown) => {
        const message = (error as { message?: unknown } | null)?.message;
        if (typeof message !== 'string' || !isRetryable(message)) throw error;
        if (left > 0) {
          return new Promise<T>((resolve) => setTimeout(resolve, CHUNK_RETRY_DELAY_MS)).then(() => attempt(left - 1));
        }
        // A reload already tried for this page did not help: show the error instead of looping.
        if (!guard.reloadOnce()) throw error;
        return new Promise<T>(() => undefined);
      },
    );
  return () => attempt(retries);
}

export type LazyView<P extends object> = LazyExoticComponent<ComponentType<P>> & {
  /** Starts loading the view's chunk; a failure is left for the render to report. */
  load: () => Promise<unknown>;
};

/** A view in its own chunk, loaded through the retrying import, that can be preloaded. */
export function lazyView<P extends object>(importer: () => Promise<{ default: ComponentType<P> }>): LazyView<P> {
  const load = lazyWithRetry(importer);
  let loading: Promise<{ default: ComponentType<P> }> | undefined;
  const loadOnce = () => {
    loading ??= load().catch((error: unknown) => {
      loading = undefined;
      throw error;
    });
    return loading;
  };
  return Object.assign(lazy(loadOnce), { load: loadOnce });
}
