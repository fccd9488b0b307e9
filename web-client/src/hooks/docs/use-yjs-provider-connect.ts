import * as authProtocol from 'y-protocols/auth';
import { messageAuth, WebsocketProvider } from 'y-websocket';
import * as Y from 'yjs';
import { refreshToken } from 'src/utils/apollo/refresh-token';
import { getCookie } from 'src/utils/helpers/get-cookie';
import { config } from 'src/utils/startup/config';
import { DRAFT_ROOM } from './draft-room';

// Connection to one collaboration room: a fresh shared document, a y-websocket provider on
// `<collaboration address>/collaboration/<room>?token=<access token>`, and the two things the
// stock provider gets wrong for us: a stale token on reconnection and the token in its logs.

export const ACCESS_TOKEN_COOKIE = 'ws-access-token';
/** A room that has not answered its first synchronisation by then counts as failed. */
export const COLLAB_LOAD_TIMEOUT_MS = 10_000;
/** The ceiling of the provider's reconnection back-off (200, 400, 800, 1600, then 2500 ms). */
export const COLLAB_MAX_BACKOFF_MS = 2500;

export function collaborationEndpoint(base: string = config.collabUrl): string {
  return `${base.replace(/\/+$/, '')}/collaboration`;
}

/** The kinds of record that have a room. */
export type RoomKind = 'task' | 'doc';

/** The draft room of a record that does not exist yet: private to its connection, never stored. */
export const TEMP_ROOM = 'temp';

/**
 * The room of a task's or document's body: "task:<id>" or "doc:<id>". Ids of different kinds of
 * record may once have been equal, so the kind is part of the name and the service opens that
 * kind's record only. Where the kind is not known (a page that opens any record by id), the bare
 * id is sent, which the service resolves only when exactly one record holds it.
 */
export function collaborationRoom(kind: RoomKind | undefined, id: string): string {
  return id === TEMP_ROOM || !kind ? id : `${kind}:${id}`;
}

export function readAccessToken(cookies?: string): string | null {
  const raw = getCookie(ACCESS_TOKEN_COOKIE, cookies);
  if (!raw) return null;
  try {
    return decodeURIComponent(raw);
  } catch {
    return raw;
  }
}

/** Renewed this long before it runs out, so a reconnection never starts with a dying token. */
const TOKEN_MARGIN_MS = 5000;

/** Whether an access token ("<payload>.<signature>", the payload's `exp` in unix seconds) has run out. */
export function tokenExpired(token: string, nowMs: number = Date.now()): boolean {
  const payload = token.split('.')[0] ?? '';
  try {
    const claims = JSON.parse(atob(payload.replace(/-/g, '+').replace(/_/g, '/'))) as { exp?: unknown };
    return typeof claims.exp === 'number' && claims.exp * 1000 <= nowMs + TOKEN_MARGIN_MS;
  } catch {
    return false;
  }
}

/** An address as it may appear in a log line: the query (which carries the token) is cut off. */
export function redactAddress(address: string): string {
  const cut = address.search(/[?#]/);
  return cut < 0 ? address : `${address.slice(0, cut)}?…`;
}

/** Whether an encoded document state holds nothing (an empty update is 2 bytes). */
export function isEncodedStateEmpty(doc: Y.Doc): boolean {
  try {
    return Y.encodeStateAsUpdate(doc).byteLength <= 2;
  } catch {
    return true;
  }
}

export interface ConnectOptions {
  endpoint?: string;
  /** Read before the first connection and again before every reconnection attempt. */
  readToken?: () => string | null;
  /** Renews the session cookies (the access token among them); the shared session refresh by default. */
  renewSession?: () => Promise<void>;
  WebSocketImpl?: typeof WebSocket;
  /**
   * Cross-tab sharing through BroadcastChannel (off in tests that count connections). Always off
   * for the draft room: every tab's new task or document is its own, not the other tabs'.
   */
  disableBc?: boolean;
}

export type ConnectResult =
  | { ok: true; doc: Y.Doc; provider: WebsocketProvider }
  | { ok: false; reason: 'no-token' };

/**
 * Opens a room. The token is re-read whenever a connection closes, before the provider's
 * back-off timer fires, so an editor outlives a session refresh; a token that has run out is
 * renewed through the session refresh first (the cookie outlives the token in it), instead of
 * retrying forever with a token the server no longer accepts.
 */
export function connectRoom(room: string, options: ConnectOptions = {}): ConnectResult {
  const readToken = options.readToken ?? (() => readAccessToken());
  const token = readToken();
  if (!token) {
    console.error('No authentication token found for Yjs connection');
    return { ok: false, reason: 'no-token' };
  }
  const doc = new Y.Doc();
  const provider = new WebsocketProvider(options.endpoint ?? collaborationEndpoint(), room, doc, {
    params: { token },
    maxBackoffTime: COLLAB_MAX_BACKOFF_MS,
    disableBc: room === DRAFT_ROOM || (options.disableBc ?? false),
    ...(options.WebSocketImpl ? { WebSocketPolyfill: options.WebSocketImpl } : {}),
  });
  // The stock handler prints the whole address, token included.
  provider.messageHandlers[messageAuth] = (_encoder, decoder, p) => {
    authProtocol.readAuthMessage(decoder, p.doc, (_doc, reason) =>
      console.warn(`Permission denied to access ${redactAddress(p.url)}: ${reason}`),
    );
  };
  const useToken = (fresh: string | null) => {
    if (fresh && fresh !== provider.params.token) provider.params = { ...provider.params, token: fresh };
  };
  const renewSession = options.renewSession ?? (() => refreshToken());
  let renewing = false;
  provider.on('connection-close', () => {
    const fresh = readToken();
    useToken(fresh);
    if (!fresh || !tokenExpired(fresh) || renewing) return;
    // Hold the reconnection until the session is renewed, then go on with the new token.
    renewing = true;
    provider.disconnect();
    renewSession().then(
      () => {
        renewing = false;
        useToken(readToken());
        provider.connect();
      },
      (error: unknown) => {
        renewing = false;
        console.warn('The collaboration connection waits: the session could not be renewed', error);
      },
    );
  });
  return { ok: true, doc, provider };
}
