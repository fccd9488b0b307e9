import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import type { WebsocketProvider } from 'y-websocket';
import type * as Y from 'yjs';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import type { User } from 'src/js/types';
import type { ConnectOptions } from './use-yjs-provider-connect';
import { RoomStore } from './use-yjs-provider-store';

export interface YjsConnection {
  provider: WebsocketProvider | null;
  doc: Y.Doc | null;
  user: User | null;
  isConnected: boolean;
  isSynced: boolean;
  /** Known only once synced: whether the room's stored state held nothing. */
  isEmpty: boolean;
  /** Synchronised at least once since this document was created (kept across reconnections). */
  hasSynced: boolean;
  loadFailed: boolean;
  retry: () => void;
}

/**
 * The shared document of one room for the signed-in user. The editor must wait for `isSynced`:
 * the server may still be loading the stored document, and an editor started on an empty one
 * would write its defaults over it. There is deliberately no timer that unlocks it.
 */
export function useYjsProvider(room: string, options?: ConnectOptions & { user?: User | null }): YjsConnection {
  const current = useCurrentUser();
  const user = options?.user !== undefined ? options.user : current.user;
  const userId = user?.id ?? null;
  const [attempt, setAttempt] = useState(0);
  const [store] = useState(() => new RoomStore());
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const endpoint = options?.endpoint;
  const readToken = options?.readToken;
  const WebSocketImpl = options?.WebSocketImpl;
  const disableBc = options?.disableBc;

  useEffect(() => {
    if (!userId || !room) return undefined;
    store.open(room, { endpoint, readToken, WebSocketImpl, disableBc });
    return () => store.close();
  }, [store, room, userId, attempt, endpoint, readToken, WebSocketImpl, disableBc]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { ...state, user, retry };
}
