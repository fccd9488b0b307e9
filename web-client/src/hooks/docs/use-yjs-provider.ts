import { useCallback, useEffect, useState } from 'react';
import type { WebsocketProvider } from 'y-websocket';
import type * as Y from 'yjs';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import type { User } from 'src/js/types';
import { COLLAB_LOAD_TIMEOUT_MS, connectRoom, isEncodedStateEmpty, type ConnectOptions } from './use-yjs-provider-connect';

export interface YjsConnection {
  provider: WebsocketProvider | null;
  doc: Y.Doc | null;
  user: User | null;
  isConnected: boolean;
  isSynced: boolean;
  /** Known only once synced: whether the room's stored state held nothing. */
  isEmpty: boolean;
  loadFailed: boolean;
  retry: () => void;
}

interface RoomState {
  provider: WebsocketProvider | null;
  doc: Y.Doc | null;
  isConnected: boolean;
  isSynced: boolean;
  isEmpty: boolean;
  loadFailed: boolean;
}

const IDLE: RoomState = { provider: null, doc: null, isConnected: false, isSynced: false, isEmpty: false, loadFailed: false };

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
  const [state, setState] = useState<RoomState>(IDLE);
  const endpoint = options?.endpoint;
  const readToken = options?.readToken;
  const WebSocketImpl = options?.WebSocketImpl;
  const disableBc = options?.disableBc;

  useEffect(() => {
    if (!userId || !room) return undefined;
    const opened = connectRoom(room, { endpoint, readToken, WebSocketImpl, disableBc });
    if (!opened.ok) {
      setState({ ...IDLE, loadFailed: true });
      return undefined;
    }
    const { doc, provider } = opened;
    let everSynced = false;
    setState({ ...IDLE, provider, doc });

    const onStatus = ({ status }: { status: string }) =>
      setState((s) => (s.provider === provider ? { ...s, isConnected: status === 'connected' } : s));
    const onSync = (synced: boolean) => {
      if (synced) everSynced = true;
      setState((s) =>
        s.provider === provider
          ? { ...s, isSynced: synced, isEmpty: synced ? isEncodedStateEmpty(doc) : s.isEmpty, loadFailed: false }
          : s,
      );
    };
    provider.on('status', onStatus);
    provider.on('sync', onSync);
    const failTimer = setTimeout(() => {
      if (everSynced) return;
      // Stop knocking: the panel offers "Try again", which starts over with a new document.
      provider.disconnect();
      setState((s) => (s.provider === provider ? { ...s, loadFailed: true } : s));
    }, COLLAB_LOAD_TIMEOUT_MS);

    return () => {
      clearTimeout(failTimer);
      provider.off('status', onStatus);
      provider.off('sync', onSync);
      provider.destroy();
      doc.destroy();
      setState(IDLE);
    };
  }, [room, userId, attempt, endpoint, readToken, WebSocketImpl, disableBc]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { ...state, user, retry };
}
