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
  type Module = { default: ComponentType<P> };
  const load = lazyWithRetry(importer);
  let loading: Promise<Module> | undefined;
  let loaded: Module | undefined;
  const loadOnce = () => {
    loading ??= load().then(
      (module) => (loaded = module),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    );
    return loading;
  };
  // React settles a lazy view only when its promise calls back, which a promise never does at
  // once: even a preloaded view would suspend on its first render, commit the fallback and be
  // shown after Suspense's reveal delay. A view already loaded is handed over synchronously.
  const render = () => (loaded ? (settled(loaded) as unknown as Promise<Module>) : loadOnce());
  return Object.assign(lazy(render), { load: loadOnce });
}

function settled<T>(value: T): PromiseLike<T> {
  return {
    then<R1 = T, R2 = never>(onFulfilled?: ((v: T) => R1 | PromiseLike<R1>) | null): PromiseLike<R1 | R2> {
      return settled(onFulfilled ? (onFulfilled(value) as R1) : (value as unknown as R1));
    },
  };
}
