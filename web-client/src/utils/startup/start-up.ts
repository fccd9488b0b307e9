import { views } from 'src/components/routes/views';
import { createApolloClient, type QvApolloClient } from './apollo-client';
import { defaultPrefetchEnv, prefetchInitialData } from './prefetch';
import { preloadRouteChunk } from './preload-route-chunk';
import { isLightweightRoute } from './route-kinds';

export interface StartUp {
  /**
   * The GraphQL client, once the route's first data and code are in (at once on lightweight
   * routes, which need neither); rejects only when the client cannot be created.
   */
  ready: Promise<{ client: QvApolloClient; lightweight: boolean }>;
  /** To be called once the loading screen is let go: the prefetch's later stages wait for it. */
  markPainted: () => void;
}

/**
 * Starts what the first screen waits for: the client, the first stage of the prefetch and the
 * dashboard's and the route's code, the code at once, side by side with the client.
 */
export function beginStartUp(path: string = window.location.pathname): StartUp {
  let markPainted: () => void = () => undefined;
  const firstPaint = new Promise<void>((resolve) => {
    markPainted = resolve;
  });
  const lightweight = isLightweightRoute(path);
  const code = lightweight ? [] : [views.Dashboard.load().catch(() => undefined), preloadRouteChunk(path)];
  const ready = (async () => {
    const client = (await createApolloClient()).client;
    if (!lightweight) {
      await Promise.all([prefetchInitialData(client, { ...defaultPrefetchEnv(), path, firstPaint }).catch(() => false), ...code]);
    }
    return { client, lightweight };
  })();
  // Begun before the root view can listen: a failure must not count as unhandled meanwhile.
  ready.catch(() => undefined);
  return { ready, markPainted };
}
