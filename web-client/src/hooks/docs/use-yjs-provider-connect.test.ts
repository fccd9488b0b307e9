// @vitest-environment node
import type { AddressInfo } from 'node:net';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as decoding from 'lib0/decoding';
import * as encoding from 'lib0/encoding';
import * as syncProtocol from 'y-protocols/sync';
import * as authProtocol from 'y-protocols/auth';
import { WebSocket as NodeWebSocket, WebSocketServer, type WebSocket as ServerSocket } from 'ws';
import * as Y from 'yjs';
import {
  collaborationEndpoint,
  collaborationRoom,
  connectRoom,
  isEncodedStateEmpty,
  readAccessToken,
  redactAddress,
  tokenExpired,
} from './use-yjs-provider-connect';
import { RoomStore } from './use-yjs-provider-store';

/** A tiny sync server: answers SyncStep1 from its own document and records every upgrade. */
async function startRoomServer(seed?: (doc: Y.Doc) => void, { answer = true } = {}) {
  const doc = new Y.Doc();
  seed?.(doc);
  const upgrades: { path: string; token: string | null }[] = [];
  const sockets: ServerSocket[] = [];
  const server = new WebSocketServer({ port: 0, host: '127.0.0.1' });
  server.on('connection', (socket, req) => {
    const url = new URL(req.url ?? '/', 'http://x');
    upgrades.push({ path: url.pathname, token: url.searchParams.get('token') });
    sockets.push(socket);
    socket.on('message', (data: Buffer) => {
      if (!answer) return;
      const decoder = decoding.createDecoder(new Uint8Array(data));
      if (decoding.readVarUint(decoder) !== 0) return;
      const encoder = encoding.createEncoder();
      encoding.writeVarUint(encoder, 0);
      syncProtocol.readSyncMessage(decoder, encoder, doc, null);
      if (encoding.length(encoder) > 1) socket.send(encoding.toUint8Array(encoder));
    });
  });
  await new Promise<void>((resolve) => server.once('listening', () => resolve()));
  const { port } = server.address() as AddressInfo;
  return {
    endpoint: `ws://127.0.0.1:${port}/collaboration`,
    upgrades,
    sockets,
    deny(socket: ServerSocket, reason: string) {
      const encoder = encoding.createEncoder();
      encoding.writeVarUint(encoder, 2);
      authProtocol.writePermissionDenied(encoder, reason);
      socket.send(encoding.toUint8Array(encoder));
    },
    close: () =>
      new Promise<void>((resolve) => {
        for (const client of server.clients) client.terminate();
        server.close(() => resolve());
      }),
  };
}

const opened: { destroy(): void }[] = [];
afterEach(() => {
  for (const p of opened.splice(0)) p.destroy();
  vi.restoreAllMocks();
});

function waitFor(check: () => boolean, what: string): Promise<void> {
  return vi.waitFor(() => {
    if (!check()) throw new Error(`still waiting for ${what}`);
  }, { timeout: 10_000, interval: 20 });
}

describe('connecting to a room', () => {
  it('puts the room in the path and the token in the query', async () => {
    const server = await startRoomServer();
    const result = connectRoom('task42', {
      endpoint: server.endpoint,
      readToken: () => 'tok-1',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    opened.push(result.provider);
    await waitFor(() => result.provider.synced, 'first sync');
    expect(server.upgrades).toEqual([{ path: '/collaboration/task42', token: 'tok-1' }]);
    await server.close();
  });

  it.each([
    ['task', 'c0ffee12', '/collaboration/task:c0ffee12'],
    ['doc', 'c0ffee12', '/collaboration/doc:c0ffee12'],
    ['task', 'temp', '/collaboration/temp'],
    ['doc', 'temp', '/collaboration/temp'],
    [undefined, 'c0ffee12', '/collaboration/c0ffee12'],
  ] as const)('names the room of a %s with id %s by its kind: %s', async (kind, id, path) => {
    const server = await startRoomServer();
    const result = connectRoom(collaborationRoom(kind, id), {
      endpoint: server.endpoint,
      readToken: () => 'tok-1',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    if (!result.ok) throw new Error('no connection');
    opened.push(result.provider);
    await waitFor(() => result.provider.synced, 'first sync');
    expect(server.upgrades.map((u) => u.path)).toEqual([path]);
    await server.close();
  });

  it('reads the token again before reconnecting, so a refreshed session is used', async () => {
    const server = await startRoomServer();
    let token = 'old-token';
    const result = connectRoom('doc1', {
      endpoint: server.endpoint,
      readToken: () => token,
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    if (!result.ok) throw new Error('no connection');
    opened.push(result.provider);
    await waitFor(() => result.provider.synced, 'first sync');

    token = 'refreshed-token';
    server.sockets[0].close();
    await waitFor(() => server.upgrades.length === 2 && result.provider.synced, 'reconnection');
    expect(server.upgrades.map((u) => u.token)).toEqual(['old-token', 'refreshed-token']);
    await server.close();
  });

  it('renews a token that has run out through the session refresh before reconnecting', async () => {
    const server = await startRoomServer();
    const expired = `${btoa(JSON.stringify({ u: 'u1', exp: 1 })).replace(/=+$/, '')}.sig`;
    let token = expired;
    const renewSession = vi.fn(async () => {
      token = 'renewed-token';
    });
    const result = connectRoom('doc1', {
      endpoint: server.endpoint,
      readToken: () => token,
      renewSession,
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    if (!result.ok) throw new Error('no connection');
    opened.push(result.provider);
    await waitFor(() => result.provider.synced, 'first sync');

    server.sockets[0].close();
    await waitFor(() => server.upgrades.length === 2 && result.provider.synced, 'reconnection');
    expect(server.upgrades.map((u) => u.token)).toEqual([expired, 'renewed-token']);
    expect(renewSession).toHaveBeenCalledTimes(1);
    await server.close();
  });

  it.each([
    ['a token past its time', { exp: 100 }, true],
    ['a token within its time', { exp: 10_000 }, false],
    ['a token without a time', { u: 'u1' }, false],
  ])('%s counts as run out: %s', (_what, claims, expired) => {
    const token = `${btoa(JSON.stringify(claims)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_')}.sig`;
    expect(tokenExpired(token, 1000 * 1000)).toBe(expired);
  });

  it('fails at once without a token, saying why', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(connectRoom('doc1', { readToken: () => null })).toEqual({ ok: false, reason: 'no-token' });
    expect(error).toHaveBeenCalledWith('No authentication token found for Yjs connection');
  });

  it('never logs the token when the server denies the room', async () => {
    const server = await startRoomServer();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const result = connectRoom('doc1', {
      endpoint: server.endpoint,
      readToken: () => 'secret-token-value',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    if (!result.ok) throw new Error('no connection');
    opened.push(result.provider);
    await waitFor(() => server.sockets.length === 1, 'connection');
    server.deny(server.sockets[0], 'not a member');
    await waitFor(() => warn.mock.calls.length > 0, 'a warning');
    const logged = warn.mock.calls.flat().join(' ');
    expect(logged).toContain('not a member');
    expect(logged).not.toContain('secret-token-value');
    await server.close();
  });

  it('tells a stored room from an empty one after the first sync', async () => {
    const server = await startRoomServer((doc) => doc.getXmlFragment('document-store').insert(0, [new Y.XmlText('x')]));
    const result = connectRoom('doc1', {
      endpoint: server.endpoint,
      readToken: () => 't',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    if (!result.ok) throw new Error('no connection');
    opened.push(result.provider);
    expect(isEncodedStateEmpty(result.doc)).toBe(true);
    await waitFor(() => result.provider.synced, 'first sync');
    expect(isEncodedStateEmpty(result.doc)).toBe(false);
    await server.close();
  });
});

describe('the room store', () => {
  it('fails a room that never synchronises, never unlocking it, and stops knocking', async () => {
    const server = await startRoomServer(undefined, { answer: false });
    const store = new RoomStore();
    store.open('doc1', {
      endpoint: server.endpoint,
      readToken: () => 't',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    }, 300);
    await waitFor(() => store.getSnapshot().loadFailed, 'the failure');
    const failed = store.getSnapshot();
    expect(server.upgrades).toHaveLength(1);
    expect(failed).toMatchObject({ isSynced: false, hasSynced: false, isConnected: false });
    expect(failed.provider?.shouldConnect).toBe(false);
    store.close();
    expect(store.getSnapshot().provider).toBeNull();
    await server.close();
  });

  it('keeps hasSynced across a reconnection, and isEmpty tells an empty room', async () => {
    const server = await startRoomServer();
    const store = new RoomStore();
    store.open('doc1', {
      endpoint: server.endpoint,
      readToken: () => 't',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
      disableBc: true,
    });
    await waitFor(() => store.getSnapshot().isSynced, 'first sync');
    expect(store.getSnapshot()).toMatchObject({ isEmpty: true, hasSynced: true, loadFailed: false });
    server.sockets[0].close();
    await waitFor(() => !store.getSnapshot().isConnected, 'the disconnection');
    expect(store.getSnapshot()).toMatchObject({ isSynced: false, hasSynced: true });
    await waitFor(() => store.getSnapshot().isSynced, 'the second sync');
    store.close();
    await server.close();
  });

  it('fails at once without a token', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = new RoomStore();
    store.open('doc1', { readToken: () => null });
    expect(store.getSnapshot()).toMatchObject({ loadFailed: true, provider: null });
  });
});

describe('addresses and cookies', () => {
  it.each([
    ['ws://h:1/collaboration/r?token=abc', 'ws://h:1/collaboration/r?…'],
    ['ws://h:1/collaboration/r', 'ws://h:1/collaboration/r'],
    ['ws://h/x#token=abc', 'ws://h/x?…'],
  ])('redacts %s', (address, shown) => expect(redactAddress(address)).toBe(shown));

  it('builds the endpoint from the collaboration address setting', () => {
    expect(collaborationEndpoint('wss://collab.example/')).toBe('wss://collab.example/collaboration');
  });

  it.each([
    ['user=1; ws-access-token=a%2Bb', 'a+b'],
    ['ws-access-token=', null],
    ['other=1', null],
  ])('reads the access token cookie from %s', (cookies, token) => expect(readAccessToken(cookies)).toBe(token));
});

describe('sharing a room between tabs of one browser', () => {
  it.each([
    ['a saved record\'s room is shared', 'task42', true],
    ['a new record\'s draft room is not', 'temp', false],
  ])('%s', async (_name, room, shared) => {
    const server = await startRoomServer();
    const result = connectRoom(room, {
      endpoint: server.endpoint,
      readToken: () => 'tok-1',
      WebSocketImpl: NodeWebSocket as unknown as typeof WebSocket,
    });
    if (!result.ok) throw new Error('no connection');
    opened.push(result.provider);
    expect(result.provider.bcconnected).toBe(shared);
    await server.close();
  });
});
