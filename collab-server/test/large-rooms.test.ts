// Rooms larger than one request to the workspace server may carry, through the real service
// and workspace server. The workspace server's request limit is lowered to 64 KiB so that a
// room of a few hundred KiB stands for a document of many MB.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import type { WebsocketProvider } from 'y-websocket';

import { syncUpdate } from '../src/messages.js';
import type { CollabServer } from '../src/server.js';
import { provider, raw, storedDoc, synced, until } from './support/clients.js';
import { startCollab } from './support/collab.js';
import { WorkspaceServer } from './support/workspace-server.js';

const REQUEST_LIMIT = 64 * 1024;

let workspace: WorkspaceServer;
let collab: CollabServer | null = null;
const providers: WebsocketProvider[] = [];

beforeAll(async () => {
  workspace = await WorkspaceServer.start(['--max-request-body-bytes', String(REQUEST_LIMIT)]);
  workspace.seedTeams();
});
afterAll(async () => {
  await workspace?.dispose();
});
afterEach(async () => {
  for (const p of providers.splice(0)) p.destroy();
  await collab?.close();
  collab = null;
});

async function service(overrides: Parameters<typeof startCollab>[1]): Promise<CollabServer> {
  collab = await startCollab(workspace, overrides);
  return collab;
}

// An editor that counts how often its connection closed: a room that resets closes them all.
function editor(room: string, user = 'ada'): WebsocketProvider & { closes: number } {
  const p = Object.assign(provider(collab!.port, room, workspace.token(user, 'teamA')), { closes: 0 });
  p.on('connection-close', () => p.closes++);
  providers.push(p);
  return p;
}

const text = (doc: Y.Doc) => doc.getText('t').toString();
const stored = async (room: string) => text(await storedDoc(workspace.apiUrl, workspace.dataDir, room));
const count = (sql: string) => Number(workspace.sql(sql));

// Types `pieces` blocks of 12 KiB, one stored change each.
async function typeBlocks(p: WebsocketProvider, room: string, pieces: number): Promise<string> {
  for (let i = 0; i < pieces; i++) {
    p.doc.getText('t').insert(p.doc.getText('t').length, String.fromCharCode(97 + i).repeat(12 * 1024));
    const expected = text(p.doc);
    await until(async () => (await stored(room)) === expected, `block ${i} stored`);
  }
  return text(p.doc);
}

describe('compaction', () => {
  it('folds a room larger than one request into a snapshot sent in parts, and the room loads again', async () => {
    await service({ compactEvery: 4, partBytes: 16 * 1024 });
    workspace.addTask('big1');
    const a = editor('task:big1');
    await synced(a);
    const typed = await typeBlocks(a, 'task:big1', 12);
    await until(() => count("SELECT COUNT(*) FROM collab_updates WHERE room = 'task:big1'") < 4, 'the log folded');
    expect(count("SELECT length(state) FROM collab_snapshots WHERE room = 'task:big1'")).toBeGreaterThan(2 * REQUEST_LIMIT);
    expect(count('SELECT COUNT(*) FROM collab_snapshot_parts')).toBe(0);
    expect(a.closes).toBe(0);

    a.destroy();
    await collab!.close();
    await service({ compactEvery: 4, partBytes: 16 * 1024 });
    const b = editor('task:big1', 'bob');
    await synced(b);
    expect(text(b.doc)).toBe(typed);
  });

  it('keeps a room open and storing when its compaction fails, and it loads again', async () => {
    // Parts larger than the request limit: every compaction of this room fails.
    await service({ compactEvery: 2, partBytes: 1024 * 1024 });
    workspace.addTask('big2');
    const a = editor('task:big2');
    const b = editor('task:big2', 'bob');
    await Promise.all([synced(a), synced(b)]);
    const typed = await typeBlocks(a, 'task:big2', 8);
    await until(() => text(b.doc) === typed, 'the other editor');
    expect(a.closes + b.closes).toBe(0);
    expect(count("SELECT COUNT(*) FROM collab_updates WHERE room = 'task:big2'")).toBeGreaterThan(2);

    // A fresh service loads the room although its compaction on load fails again.
    a.destroy();
    b.destroy();
    await collab!.close();
    await service({ compactEvery: 2, partBytes: 1024 * 1024 });
    const c = editor('task:big2');
    await synced(c);
    expect(text(c.doc)).toBe(typed);
    c.doc.getText('t').insert(0, '>');
    await until(async () => (await stored('task:big2')) === `>${typed}`, 'a change after reopening');
    expect(c.closes).toBe(0);
  });
});

describe('document size limit', () => {
  it('refuses an update that would take the document past the limit, and the room carries on', async () => {
    const server = await service({ compactEvery: 1000, partBytes: 16 * 1024, maxDocumentBytes: 40 * 1024 });
    workspace.addTask('limit1');
    const a = editor('task:limit1');
    const b = editor('task:limit1', 'bob');
    await Promise.all([synced(a), synced(b)]);
    a.doc.getText('t').insert(0, 'x'.repeat(30 * 1024));
    await until(() => text(b.doc).length === 30 * 1024, 'the first block');

    // 20 KiB more would make 50: refused, and its sender's connection closed with 1009.
    const s = await raw(server.port, `/collaboration/task:limit1?token=${workspace.token('bob', 'teamA')}`);
    if (typeof s === 'number') throw new Error(`refused with ${s}`);
    await s.next();
    const extra = new Y.Doc();
    extra.getText('other').insert(0, 'y'.repeat(20 * 1024));
    s.ws.send(syncUpdate(Y.encodeStateAsUpdate(extra)));
    expect(await s.closed).toBe(1009);

    // Deleting most of it and typing 20 KiB stays within the limit and is taken.
    a.doc.getText('t').delete(0, 25 * 1024);
    a.doc.getText('t').insert(0, 'z'.repeat(20 * 1024));
    const expected = text(a.doc);
    await until(() => text(b.doc) === expected, 'the later changes');
    await until(async () => (await stored('task:limit1')) === expected, 'stored');
    const doc = await storedDoc(workspace.apiUrl, workspace.dataDir, 'task:limit1');
    expect(doc.getText('other').toString()).toBe('');
    expect(a.closes + b.closes).toBe(0);
  });
});
