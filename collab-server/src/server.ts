import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';

export interface CollabServer {
  port: number;
  close(): Promise<void>;
}

// Rooms are a document id, a task id or "temp": letters, digits, '-' and '_' only.
const ROOM_PATH = /^\/collaboration\/([A-Za-z0-9_-]{1,64})$/;

export function roomOf(url: string | undefined): string | null {
  if (!url) return null;
  const path = url.split('?')[0];
  const match = ROOM_PATH.exec(path);
  return match ? match[1] : null;
}

function refuse(socket: Duplex, status: number, text: string): void {
  // Refused at the upgrade, never accepted and then closed: a client retries a closed socket
  // at once, but gives up on a refused one.
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

export async function startCollabServer(host: string, port: number): Promise<CollabServer> {
  const http: Server = createServer((req, res) => {
    if (req.url === '/healthz') {
      res.writeHead(200, { 'content-type': 'application/json' }).end('{"status":"ok"}');
      return;
    }
    res.writeHead(404, { 'content-type': 'application/json' }).end('{"error":"not found"}');
  });
  const sockets = new WebSocketServer({ noServer: true, maxPayload: 16 * 1024 * 1024 });

  http.on('upgrade', (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const room = roomOf(req.url);
    if (room === null) {
      refuse(socket, 404, 'Not Found');
      return;
    }
    sockets.handleUpgrade(req, socket, head, (ws: WebSocket) => {
      sockets.emit('connection', ws, req, room);
    });
  });

  await new Promise<void>((resolve, reject) => {
    http.once('error', reject);
    http.listen(port, host, () => resolve());
  });

  return {
    port: (http.address() as AddressInfo).port,
    close: () =>
      new Promise<void>((resolve) => {
        for (const client of sockets.clients) {
          client.close(1001, 'server shutting down');
        }
        sockets.close();
        http.close(() => resolve());
        http.closeAllConnections();
      }),
  };
}
