import { useCallback, useEffect, useRef, useState } from 'react';
import { QvLoading } from 'src/components/QvLoading/QvLoading';
import { ReadyContext } from 'src/components/ReadySignal';
import { AppProviders } from 'src/components/AppProviders';
import { AppRoutes } from 'src/components/routes/AppRoutes';
import type { QvApolloClient } from 'src/utils/startup/apollo-client';
import { beginStartUp, type StartUp } from 'src/utils/startup/start-up';

export type LoadingState = 'loading' | 'fading' | 'done';

/**
 * The root view: keeps the loading screen up until the routed view is ready. The start-up (the
 * GraphQL client, the cache warm-up and the route's code) is begun by the page's entry before
 * anything renders, or here when none was given. The prefetch's later stages wait for the
 * loading screen to be let go, so that they do not slow the first paint down.
 */
export function App({ startUp: given }: { startUp?: StartUp } = {}) {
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
    const startUp = given ?? beginStartUp();
    markPainted.current = startUp.markPainted;
    void startUp.ready.then(
      ({ client: created, lightweight }) => {
        setClient(created);
        if (lightweight) setState('fading');
      },
      (error: unknown) => console.error('Failed to initialize Apollo Client:', error),
    );
  }, [given]);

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
