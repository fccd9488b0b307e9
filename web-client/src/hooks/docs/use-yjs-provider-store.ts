import type { WebsocketProvider } from 'y-websocket';
import type * as Y from 'yjs';
import { COLLAB_LOAD_TIMEOUT_MS, connectRoom, isEncodedStateEmpty, type ConnectOptions } from './use-yjs-provider-connect';

export interface RoomState {
  provider: WebsocketProvider | null;
  doc: Y.Doc | null;
  isConnected: boolean;
  isSynced: boolean;
  /** Known only once synced: whether the room's stored state held nothing. */
  isEmpty: boolean;
  /** The room has synchronised at least once on this connection's document. */
  hasSynced: boolean;
  loadFailed: boolean;
}

export const IDLE_ROOM: RoomState = {
  provider: null,
  doc: null,
  isConnected: false,
  isSynced: false,
  isEmpty: false,
  hasSynced: false,
  loadFailed: false,
};

/** One room connection at a time, observable by a view; `open` replaces whatever was open. */
export class RoomStore {
  private state: RoomState = IDLE_ROOM;
  private readonly listeners = new Set<() => void>();
  private closeCurrent: (() => void) | null = null;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): RoomState => this.state;

  private set(next: Partial<RoomState>, provider: WebsocketProvider | null): void {
    if (provider !== this.state.provider) return;
    this.state = { ...this.state, ...next };
    for (const listener of this.listeners) listener();
  }

  open(room: string, options: ConnectOptions = {}, timeoutMs: number = COLLAB_LOAD_TIMEOUT_MS): void {
    this.close();
    const opened = connectRoom(room, options);
    if (!opened.ok) {
      this.state = { ...IDLE_ROOM, loadFailed: true };
      for (const listener of this.listeners) listener();
      return;
    }
    const { doc, provider } = opened;
    this.state = { ...IDLE_ROOM, provider, doc };
    for (const listener of this.listeners) listener();

    const onStatus = ({ status }: { status: string }) => this.set({ isConnected: status === 'connected' }, provider);
    const onSync = (synced: boolean) =>
      this.set(
        synced
          ? { isSynced: true, hasSynced: true, isEmpty: isEncodedStateEmpty(doc), loadFailed: false }
          : { isSynced: false },
        provider,
      );
    provider.on('status', onStatus);
    provider.on('sync', onSync);
    // Never an unlock: without a first sync the editor stays away, however long it takes.
    const failTimer = setTimeout(() => {
      if (this.state.provider !== provider || this.state.hasSynced) return;
      provider.disconnect();
      this.set({ loadFailed: true }, provider);
    }, timeoutMs);

    this.closeCurrent = () => {
      clearTimeout(failTimer);
      provider.off('status', onStatus);
      provider.off('sync', onSync);
      provider.destroy();
      doc.destroy();
    };
  }

  close(): void {
    this.closeCurrent?.();
    this.closeCurrent = null;
    if (this.state !== IDLE_ROOM) {
      this.state = IDLE_ROOM;
      for (const listener of this.listeners) listener();
    }
  }
}
