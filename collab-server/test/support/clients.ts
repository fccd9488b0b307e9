// Clients of the collaboration service as the web client connects: y-websocket providers
// (with the tab-to-tab channel off, so only the service carries changes), and raw sockets
// that read the service's messages one by one.
import WebSocket from 'ws';
import { WebsocketProvider } from 'y-websocket';
import * as Y from 'yjs';

import { readMessage, type Incoming } from '../../src/messages.js';
import { WorkspaceApi } from '../../src/workspace-api.js';

export function provider(port: number, room: string, token: string, doc = new Y.Doc()): WebsocketProvider {
  return new WebsocketProvider(`ws://127.0.0.1:${port}/collaboration`, room, doc, {
    params: { token },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
    maxBackoffTime: 300,
  });
}

export function synced(p: WebsocketProvider): Promise<void> {
  if (p.synced) return Promise.resolve();
  return new Promise((resolve) => {
    const handler = (isSynced: boolean) => {
      if (!isSynced) return;
      p.off('sync', handler);
      resolve();
    };
    p.on('sync', handler);
  });
}

export async function until(check: () => boolean | Promise<boolean>, what: string, timeoutMs = 15_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

export interface RawSocket {
  ws: WebSocket;
  next(): Promise<Incoming>;
  closed: Promise<number>;
}

// Opens a socket; resolves with the HTTP status when the upgrade is refused.
export function raw(port: number, path: string): Promise<RawSocket | number> {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}${path}`);
    const queue: Incoming[] = [];
    const waiting: ((m: Incoming) => void)[] = [];
    ws.on('message', (data: Buffer) => {
      const message = readMessage(new Uint8Array(data));
      const waiter = waiting.shift();
      if (waiter) waiter(message);
      else queue.push(message);
    });
    const closed = new Promise<number>((r) => ws.once('close', (code) => r(code)));
    ws.once('open', () =>
      resolve({
        ws,
        closed,
        next: () => {
          const queued = queue.shift();
          return queued ? Promise.resolve(queued) : new Promise((r) => waiting.push(r));
        },
      }),
    );
    ws.once('unexpected-response', (_req, res) => resolve(res.statusCode ?? 0));
    ws.once('error', (error) => reject(error));
  });
}

// The room as stored by the workspace server, loaded into a fresh document.
export async function storedDoc(apiUrl: string, dataDir: string, room: string): Promise<Y.Doc> {
  const stored = await new WorkspaceApi(apiUrl, dataDir).load(room);
  const doc = new Y.Doc();
  if (stored.snapshot) Y.applyUpdate(doc, stored.snapshot);
  for (const { update } of stored.updates) Y.applyUpdate(doc, update);
  return doc;
}
