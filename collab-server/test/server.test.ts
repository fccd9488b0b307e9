import { afterEach, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { roomOf, startCollabServer, type CollabServer } from '../src/server.js';

let server: CollabServer | null = null;
afterEach(async () => {
  await server?.close();
  server = null;
});

function connect(port: number, path: string): Promise<{ ws: WebSocket; status: number | 'open' }> {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}${path}`);
    ws.once('open', () => resolve({ ws, status: 'open' }));
    ws.once('unexpected-response', (_req, res) => resolve({ ws, status: res.statusCode ?? 0 }));
  });
}

describe('room addresses', () => {
  it.each([
    ['/collaboration/temp', 'temp'],
    ['/collaboration/0123456789abcdef01234567?token=x', '0123456789abcdef01234567'],
    ['/collaboration/', null],
    ['/collaboration/../etc', null],
    ['/collaboration/a/b', null],
    ['/other/temp', null],
  ])('%s -> %s', (url, room) => {
    expect(roomOf(url)).toBe(room);
  });
});

describe('collaboration server', () => {
  it('accepts a room socket, refuses other paths at the upgrade, and closes clients on shutdown', async () => {
    server = await startCollabServer('127.0.0.1', 0);
    const refused = await connect(server.port, '/elsewhere');
    expect(refused.status).toBe(404);

    const { ws, status } = await connect(server.port, '/collaboration/temp');
    expect(status).toBe('open');
    const closed = new Promise<number>((resolve) => ws.once('close', (code) => resolve(code)));
    await server.close();
    server = null;
    expect(await closed).toBe(1001);
  });
});
