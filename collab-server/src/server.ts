import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';

import { AccessFeed } from './access-feed.js';
import { errorText, log } from './log.js';
import { CLOSE_ACCESS_LOST, CLOSE_SESSION_ENDED, type Room } from './room.js';
import { Rooms } from './rooms.js';
import type { CollabSettings } from './settings.js';
import { WorkspaceApi, type Access } from './workspace-api.js';

export interface CollabServer {
  port: number;
  rooms: Rooms;
  close(): Promise<void>;
}

// Rooms are "task:<id>", "doc:<id>" or "temp"; a bare id (older clients) is resolved by the
// workspace server. Ids are letters, digits, '-' and '_' only.
const ROOM_PATH = /^\/collaboration\/((?:task:|doc:)?[A-Za-z0-9_-]{1,64})$/;

export function roomOf(url: string | undefined): string | null {
  if (!url) return null;
  // The kind's colon may arrive percent-encoded.
  const path = url.split('?')[0].replace(/%3a/gi, ':');
  const match = ROOM_PATH.exec(path);
  return match ? match[1] : null;
}

export function tokenOf(url: string | undefined): string | null {
  if (!url) return null;
  const query = url.indexOf('?');
  if (query < 0) return null;
  return new URLSearchParams(url.slice(query + 1)).get('token') || null;
}

const REFUSALS: Record<Exclude<Access, 'granted'>, [number, string]> = {
  unauthenticated: [401, 'Unauthorized'],
  forbidden: [403, 'Forbidden'],
  not_found: [404, 'Not Found'],
};

function refuse(socket: Duplex, status: number, text: string): void {
  // Refused at the upgrade, never accepted and then closed: a client retries a closed socket
  // at once, but backs off from a refused one.
  if (socket.destroyed) return;
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

export type ServerSettings = Pick<
  CollabSettings,
  | 'host'
  | 'port'
  | 'dataDir'
  | 'apiUrl'
  | 'maxMessageBytes'
  | 'compactEvery'
  | 'maxDocumentBytes'
  | 'partBytes'
  | 'derivedDelayMs'
  | 'derivedMaxDelayMs'
>;

// How often silent connections are checked; one that missed a whole period is dropped.
const LIVENESS_MS = 30_000;

export async function startCollabServer(settings: ServerSettings): Promise<CollabServer> {
  const api = new WorkspaceApi(settings.apiUrl, settings.dataDir, settings.partBytes);
  const rooms = new Rooms(api, settings);
  const http: Server = createServer((req, res) => {
    if (req.url === '/healthz') {
      res.writeHead(200, { 'content-type': 'application/json' }).end('{"status":"ok"}');
      return;
    }
    res.writeHead(404, { 'content-type': 'application/json' }).end('{"error":"not found"}');
  });
  const sockets = new WebSocketServer({ noServer: true, maxPayload: settings.maxMessageBytes });
  // What each open connection was admitted with, so its access can be asked again.
  const admitted = new Map<WebSocket, { token: string; room: string; userId: string }>();

  // Access is decided at the upgrade and again whenever the workspace server says the user may
  // have lost it: a connection whose session ended or whose record is out of reach is closed.
  // When the answer cannot be had, the connection stays; the feed's next "ready" asks again.
  async function recheck(ws: WebSocket): Promise<void> {
    const entry = admitted.get(ws);
    if (!entry) return;
    try {
      const grant = await api.authorize(entry.token, entry.room, true);
      if (grant.access === 'granted' || !admitted.has(ws)) return;
      const unauthenticated = grant.access === 'unauthenticated';
      log('info', 'collab.access_lost', { room: entry.room, access: grant.access });
      ws.close(unauthenticated ? CLOSE_SESSION_ENDED : CLOSE_ACCESS_LOST, unauthenticated ? 'session ended' : 'access lost');
    } catch (error) {
      log('warn', 'collab.recheck_failed', { room: entry.room, error: errorText(error) });
    }
  }
  const feed = new AccessFeed(api, {
    everyone: () => {
      for (const ws of admitted.keys()) void recheck(ws);
    },
    user: (id) => {
      for (const [ws, entry] of admitted) if (entry.userId === id) void recheck(ws);
    },
  });
  feed.start();
  const alive = new WeakSet<WebSocket>();
  const liveness = setInterval(() => {
    for (const ws of sockets.clients) {
      if (!alive.has(ws)) {
        ws.terminate();
        continue;
      }
      alive.delete(ws);
      ws.ping();
    }
  }, LIVENESS_MS);

  async function admit(req: IncomingMessage, socket: Duplex, head: Buffer): Promise<void> {
    const name = roomOf(req.url);
    if (name === null) return refuse(socket, 404, 'Not Found');
    const token = tokenOf(req.url);
    if (token === null) return refuse(socket, 401, 'Unauthorized');
    let room: Room;
    let userId = '';
    try {
      const grant = await api.authorize(token, name);
      if (grant.access !== 'granted') return refuse(socket, ...REFUSALS[grant.access]);
      userId = grant.userId ?? '';
      // The stored state is loaded before the upgrade completes, so the first answer a
      // client gets already holds it.
      // One room per record, however the client named it.
      room = grant.kind === 'task' || grant.kind === 'doc' ? await rooms.acquire(grant.room ?? name, grant.kind) : rooms.temp();
    } catch (error) {
      log('warn', 'collab.upgrade_failed', { room: name, error: errorText(error) });
      return refuse(socket, 503, 'Service Unavailable');
    }
    if (socket.destroyed) {
      room.release();
      return;
    }
    // A handshake that ws refuses never calls back; the hold then ends with the socket.
    let joined = false;
    socket.once('close', () => {
      if (!joined) room.release();
    });
    sockets.handleUpgrade(req, socket, head, (ws: WebSocket) => {
      joined = true;
      admitted.set(ws, { token, room: name, userId });
      ws.once('close', () => admitted.delete(ws));
      alive.add(ws);
      ws.on('pong', () => alive.add(ws));
      room.join(ws);
      room.release();
    });
  }

  http.on('upgrade', (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    socket.on('error', () => socket.destroy());
    void admit(req, socket, head);
  });

  await new Promise<void>((resolve, reject) => {
    http.once('error', reject);
    http.listen(settings.port, settings.host, () => resolve());
  });

  return {
    port: (http.address() as AddressInfo).port,
    rooms,
    close: async () => {
      clearInterval(liveness);
      feed.stop();
      const closed = new Promise<void>((resolve) => http.close(() => resolve()));
      await rooms.shutdown();
      for (const client of sockets.clients) client.close(1001, 'server shutting down');
      sockets.close();
      http.closeAllConnections();
      await closed;
    },
  };
}
