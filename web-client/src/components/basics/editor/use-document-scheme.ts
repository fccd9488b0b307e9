import { useCallback, useSyncExternalStore } from 'react';

export type DocumentScheme = 'light' | 'dark';

/** The page's `data-theme`, followed as it changes: the editor matches the app, not the system. */
export function useDocumentScheme(root: HTMLElement = document.documentElement): DocumentScheme {
  const subscribe = useCallback(
    (notify: () => void) => {
      const observer = new MutationObserver(notify);
      observer.observe(root, { attributes: true, attributeFilter: ['data-theme'] });
      return () => observer.disconnect();
    },
    [root],
  );
  return useSyncExternalStore(subscribe, () => (root.getAttribute('data-theme') === 'dark' ? 'dark' : 'light'));
}
