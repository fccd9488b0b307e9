import { createContext, useContext, useEffect } from 'react';

/** The root view's callback that lets its loading screen fade. */
export const ReadyContext = createContext<() => void>(() => undefined);

/** Renders nothing; tells the root view once, when first committed, that the page is painted. */
export function ReadySignal() {
  const onReady = useContext(ReadyContext);
  useEffect(() => {
    onReady();
  }, [onReady]);
  return null;
}
