import { useCallback, useEffect, useRef, useState } from 'react';
import { QvLoading } from 'src/components/QvLoading/QvLoading';
import { ReadyContext } from 'src/components/ReadySignal';
import { AppProviders } from 'src/components/AppProviders';
import { AppRoutes } from 'src/components/routes/AppRoutes';
import { views } from 'src/components/routes/views';
import { createApolloClient, type QvApolloClient } from 'src/utils/startup/apollo-client';
import { defaultPrefetchEnv, prefetchInitialData } from 'src/utils/startup/prefetch';
import { preloadRouteChunk } from 'src/utils/startup/preload-route-chunk';
import { isLightweightRoute } from 'src/utils/startup/route-kinds';

export type LoadingState = 'loading' | 'fading' | 'done';

/**
 * The root view: creates the GraphQL client, warms the cache and the route's code for dashboard
 * pages, and keeps the loading screen up until the routed view is ready. The prefetch's later
 * stages wait for that moment, so that they do not slow the first paint down.
 */
export function App() {
  const [state, setState] = useState<LoadingState>('loading');
  const [client, setClient] = useState<QvApolloClient | null>(null);
  const started = useRef(false);
  const markPainted = useRef<() => void>(() => undefined);

  const onReady = useCallback(() => setState((s) => (s === 'loading' ? 'fading' : s)), []);
  const onFaded = useCallback(() => setState('done'), []);

  useEffect(() => {
    if (state !== 'loading') markPainted.current();
  }, [state]);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const path = window.location.pathname;
    void (async () => {
      let created: QvApolloClient;
      try {
        created = (await createApolloClient()).client;
      } catch (error) {
        console.error('Failed to initialize Apollo Client:', error);
        return;
      }
      if (isLightweightRoute(path)) {
        setClient(created);
        setState('fading');
        return;
      }
      const firstPaint = new Promise<void>((resolve) => {
        markPainted.current = resolve;
      });
      await Promise.all([
        prefetchInitialData(created, { ...defaultPrefetchEnv(), firstPaint }).catch(() => false),
        views.Dashboard.load().catch(() => undefined),
        preloadRouteChunk(path),
      ]);
      setClient(created);
    })();
  }, []);

  return (
    <>
      {client ? (
        <AppProviders client={client}>
          <ReadyContext.Provider value={onReady}>
            <AppRoutes />
          </ReadyContext.Provider>
        </AppProviders>
      ) : null}
      {state !== 'done' ? <QvLoading fading={state === 'fading'} onFaded={onFaded} /> : null}
    </>
  );
}
