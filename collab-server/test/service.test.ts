// The collaboration service against the real workspace server: refusals at the upgrade, rooms
// named by kind, the first synchronisation, durability before broadcast, presence, temp rooms,
// seeding, derived fields, compaction and restarts of either side.
import * as encoding from 'lib0/encoding';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import type { WebsocketProvider } from 'y-websocket';

import { readAwarenessEntries } from '../src/awareness-guard.js';
import { awarenessMessage, syncStep1, syncUpdate } from '../src/messages.js';
import type { CollabServer } from '../src/server.js';
import { provider, raw, storedDoc, synced, until, type RawSocket } from './support/clients.js';
import { startCollab } from './support/collab.js';
import { WorkspaceServer } from './support/workspace-server.js';

let workspace: WorkspaceServer;
let collab: CollabServer | null = null;
const providers: WebsocketProvider[] = [];

beforeAll(async () => {
  workspace = await WorkspaceServer.start();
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

async function service(overrides: Parameters<typeof startCollab>[1] = {}): Promise<CollabServer> {
  collab = await startCollab(workspace, overrides);
  return collab;
}

function open(room: string, user = 'ada', team = 'teamA', doc = new Y.Doc()): WebsocketProvider {
  const p = provider(collab!.port, room, workspace.token(user, team), doc);
  providers.push(p);
  return p;
}

function textOf(p: WebsocketProvider): string {
  return p.doc.getText('t').toString();
}

function rawSocket(s: RawSocket | number): RawSocket {
  if (typeof s === 'number') throw new Error(`upgrade refused with ${s}`);
  return s;
}

describe('upgrade', () => {
  it('refuses at the upgrade with the status that fits, and never logs the token', async () => {
    const server = await service();
    const lines: string[] = [];
    const spies = [vi.spyOn(console, 'log'), vi.spyOn(console, 'error'), vi.spyOn(console, 'warn')];
    for (const spy of spies) spy.mockImplementation((...args: unknown[]) => void lines.push(args.join(' ')));
    try {
      const expired = workspace.token('ada', 'teamA', -10);
      const cases: [string, string, number][] = [
        ['no token', '/collaboration/t1', 401],
        ['forged token', `/collaboration/t1?token=${workspace.token('ada', 'teamA')}x`, 401],
        ['expired token', `/collaboration/t1?token=${expired}`, 401],
        ['another team\'s task', `/collaboration/t2?token=${workspace.token('ada', 'teamA')}`, 403],
        ['unknown room', `/collaboration/nothing?token=${workspace.token('ada', 'teamA')}`, 404],
        ['not a room address', `/collaboration/a/b?token=${workspace.token('ada', 'teamA')}`, 404],
      ];
      for (const [name, path, status] of cases) {
        expect(await raw(server.port, path), name).toBe(status);
      }
      const unreachable = await startCollab(workspace, { apiUrl: 'http://127.0.0.1:1' });
      try {
        expect(await raw(unreachable.port, `/collaboration/t1?token=${expired}`)).toBe(503);
      } finally {
        await unreachable.close();
      }
      expect(lines.join('\n')).not.toContain(expired.split('.')[1]);
    } finally {
      for (const spy of spies) spy.mockRestore();
    }
  });
});

describe('rooms by kind', () => {
  // A task of team B that shares its id with a document of team A, as records made before ids
  // were checked across kinds may: each team reaches its own record's room only.
  it('keeps a document\'s room from a task that holds the same id', async () => {
    const server = await service();
    workspace.addDoc('clash1');
    workspace.sql("INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES ('clash1', 's2', 'B', 'now', 'now');");
    const a = open('doc:clash1');
    await synced(a);
    a.doc.getText('t').insert(0, 'team A only');
    await until(async () => (await storedDoc(workspace.apiUrl, workspace.dataDir, 'doc:clash1')).getText('t').toString() === 'team A only', 'stored');

    const carl = workspace.token('carl', 'teamB');
    expect(await raw(server.port, `/collaboration/doc:clash1?token=${carl}`)).toBe(403);
    expect(await raw(server.port, `/collaboration/clash1?token=${carl}`)).toBe(404);
    expect(await raw(server.port, `/collaboration/clash1?token=${workspace.token('ada', 'teamA')}`)).toBe(404);
    const b = open('task:clash1', 'carl', 'teamB');
    await synced(b);
    expect(textOf(b)).toBe('');
    b.doc.getText('t').insert(0, 'team B only');
    await until(async () => (await storedDoc(workspace.apiUrl, workspace.dataDir, 'task:clash1')).getText('t').toString() === 'team B only', 'stored');
    expect(textOf(a)).toBe('team A only');
    expect((await storedDoc(workspace.apiUrl, workspace.dataDir, 'doc:clash1')).getText('t').toString()).toBe('team A only');
  });

  it('shares one room between a bare id and the same room named with its kind', async () => {
    const server = await service();
    workspace.addTask('named1');
    const bare = open('named1');
    const named = open('task:named1', 'bob');
    const encoded = rawSocket(await raw(server.port, `/collaboration/task%3Anamed1?token=${workspace.token('bob', 'teamA')}`));
    await Promise.all([synced(bare), synced(named)]);
    bare.doc.getText('t').insert(0, 'one room');
    await until(() => textOf(named) === 'one room', 'the other name');
    expect(server.rooms.count).toBe(1);
    encoded.ws.close();
  });

  it('opens a room stored under its bare id before the upgrade, from its record\'s kind', async () => {
    await collab?.close();
    collab = null;
    const old = new Y.Doc();
    old.getText('t').insert(0, 'written before');
    const hex = Buffer.from(Y.encodeStateAsUpdate(old)).toString('hex');
    workspace.addDoc('legacy1');
    await workspace.stop();
    // The database as the previous version left it: rooms under bare ids, no staged parts.
    workspace.sql(`DROP TABLE collab_snapshot_parts; DELETE FROM schema_migrations WHERE version = 12;
      INSERT INTO collab_snapshots (room, state, through_seq, updated_at) VALUES ('legacy1', X'${hex}', 0, 'now');`);
    await workspace.restart();
    await service();
    const a = open('doc:legacy1');
    await synced(a);
    expect(textOf(a)).toBe('written before');
  });
});

describe('synchronisation', () => {
  it('sends its state vector first and answers an empty room with a two-byte update', async () => {
    const server = await service();
    workspace.addTask('empty1');
    const s = rawSocket(await raw(server.port, `/collaboration/empty1?token=${workspace.token('ada', 'teamA')}`));
    const first = await s.next();
    expect(first.type).toBe('step1');
    s.ws.send(syncStep1(new Y.Doc()));
    const answer = await s.next();
    expect(answer).toEqual({ type: 'update', update: new Uint8Array([0, 0]) });
    s.ws.close();
  });

  it('stores a change before anyone else sees it, and a reload shows it', async () => {
    await service();
    const a = open('t1');
    const b = open('t1', 'bob');
    await Promise.all([synced(a), synced(b)]);
    a.doc.getText('t').insert(0, 'durable');
    await until(() => textOf(b) === 'durable', 'the other editor');
    // Seen by b, so it is in the workspace server's log already.
    const stored = await storedDoc(workspace.apiUrl, workspace.dataDir, 't1');
    expect(stored.getText('t').toString()).toBe('durable');

    const c = open('t1', 'bob');
    await synced(c);
    expect(textOf(c)).toBe('durable');
  });

  it('closes a connection that sends an undecodable update and keeps the room and what is stored', async () => {
    const server = await service();
    workspace.addTask('bad1');
    const a = open('bad1');
    await synced(a);
    a.doc.getText('t').insert(0, 'kept');
    const s = rawSocket(await raw(server.port, `/collaboration/bad1?token=${workspace.token('bob', 'teamA')}`));
    await s.next();
    s.ws.send(syncUpdate(new Uint8Array([1, 200, 7, 7])));
    expect(await s.closed).toBe(1007);
    a.doc.getText('t').insert(4, '!');
    const b = open('bad1', 'bob');
    await synced(b);
    await until(() => textOf(b) === 'kept!', 'later changes');
    expect(a.wsconnected).toBe(true);
    expect((await storedDoc(workspace.apiUrl, workspace.dataDir, 'bad1')).getText('t').toString()).toBe('kept!');
  });

  it('closes a connection whose message is over the size cap', async () => {
    const server = await service({ maxMessageBytes: 4096 });
    const s = rawSocket(await raw(server.port, `/collaboration/t1?token=${workspace.token('ada', 'teamA')}`));
    const doc = new Y.Doc();
    doc.getText('t').insert(0, 'x'.repeat(10_000));
    s.ws.send(syncUpdate(Y.encodeStateAsUpdate(doc)));
    expect(await s.closed).toBe(1009);
    expect((await storedDoc(workspace.apiUrl, workspace.dataDir, 't1')).getText('t').toString()).not.toContain('xxxx');
  });
});

describe('presence', () => {
  function presence(clientId: number, clock: number, state: unknown): Uint8Array {
    const encoder = encoding.createEncoder();
    encoding.writeVarUint(encoder, 1);
    encoding.writeVarUint(encoder, clientId);
    encoding.writeVarUint(encoder, clock);
    encoding.writeVarString(encoder, JSON.stringify(state));
    return awarenessMessage(encoding.toUint8Array(encoder));
  }

  it('echoes presence to the sender too, refuses another connection\'s client id, and removes it on close', async () => {
    await service();
    const a = open('t1');
    const b = open('t1', 'bob');
    await Promise.all([synced(a), synced(b)]);
    a.awareness.setLocalStateField('user', { name: 'Ada L', color: '#fb8c72' });
    await until(() => b.awareness.getStates().get(a.doc.clientID)?.user?.name === 'Ada L', 'presence at b');

    // A raw connection announces itself and gets its own presence back.
    const s = rawSocket(await raw(collab!.port, `/collaboration/t1?token=${workspace.token('bob', 'teamA')}`));
    s.ws.send(presence(4242, 1, { user: { name: 'Raw' } }));
    for (;;) {
      const message = await s.next();
      if (message.type === 'awareness' && readAwarenessEntries(message.update).some((e) => e.clientId === 4242)) break;
    }
    await until(() => b.awareness.getStates().get(4242)?.user?.name === 'Raw', 'the raw client\'s presence at b');

    // It then claims a's client id: nobody sees the forged name.
    s.ws.send(presence(a.doc.clientID, 1000, { user: { name: 'Forged' } }));
    s.ws.send(presence(4242, 2, { user: { name: 'Raw again' } }));
    await until(() => b.awareness.getStates().get(4242)?.user?.name === 'Raw again', 'the later presence');
    expect(b.awareness.getStates().get(a.doc.clientID)?.user?.name).toBe('Ada L');

    s.ws.close();
    await until(() => !b.awareness.getStates().has(4242), 'removal on close');
    a.disconnect();
    await until(() => !b.awareness.getStates().has(a.doc.clientID), 'removal of a');
  });
});

describe('temp rooms', () => {
  it('keep each connection apart and store nothing', async () => {
    await service();
    const a = open('temp');
    const b = open('temp', 'bob');
    await Promise.all([synced(a), synced(b)]);
    a.doc.getText('t').insert(0, 'draft of a');
    b.doc.getText('t').insert(0, 'draft of b');
    const c = open('temp');
    await synced(c);
    await new Promise((r) => setTimeout(r, 200));
    expect(textOf(a)).toBe('draft of a');
    expect(textOf(b)).toBe('draft of b');
    expect(textOf(c)).toBe('');
    expect(workspace.sql("SELECT COUNT(*) FROM collab_updates WHERE room = 'temp'")).toBe('0');
    expect(workspace.sql("SELECT COUNT(*) FROM collab_snapshots WHERE room = 'temp'")).toBe('0');
  });
});

describe('seeding and derived fields', () => {
  it('starts a task room from the task\'s stored state, once', async () => {
    await service();
    const draft = new Y.Doc();
    draft.getXmlFragment('document-store').insert(0, [new Y.XmlElement('paragraph')]);
    draft.getText('t').insert(0, 'from the draft');
    workspace.addTask('seeded1', Buffer.from(Y.encodeStateAsUpdate(draft)).toString('base64'));
    const [a, b] = [open('seeded1'), open('seeded1', 'bob')];
    await Promise.all([synced(a), synced(b)]);
    expect(textOf(a)).toBe('from the draft');
    expect(textOf(b)).toBe('from the draft');
    await collab!.close();
    await service();
    const c = open('seeded1');
    await synced(c);
    expect(textOf(c)).toBe('from the draft');
  });

  it.each([
    ['block JSON', JSON.stringify([{ type: 'heading', content: 'Plan' }, { type: 'paragraph', content: 'Ship it' }]), 'Plan\nShip it'],
    ['plain text', 'first line\nsecond line', 'first line\nsecond line'],
    // A list that is not blocks keeps its text rather than starting the room empty.
    ['unusable block list', '[42, "kept"]', '[42, "kept"]'],
  ])('converts a document\'s %s description into its room once', async (_form, description, preview) => {
    await service();
    const id = `doc${Math.random().toString(36).slice(2, 10)}`;
    workspace.addDoc(id, description);
    const a = open(id);
    await synced(a);
    const fragment = a.doc.getXmlFragment('document-store');
    expect(fragment.length).toBeGreaterThan(0);
    const first = fragment.toString();
    a.destroy();
    await collab!.close();
    await service();
    const b = open(id, 'bob');
    await synced(b);
    expect(b.doc.getXmlFragment('document-store').toString()).toBe(first);
    // Unloading wrote the derived fields.
    expect(workspace.sql(`SELECT preview FROM docs WHERE id = '${id}'`)).toBe(preview);
  });

  it('writes the description and preview a moment after typing stops', async () => {
    await service();
    workspace.addDoc('typed1');
    const a = open('typed1');
    await synced(a);
    const paragraph = new Y.XmlElement('paragraph');
    a.doc.getXmlFragment('document-store').insert(0, [new Y.XmlElement('blockGroup')]);
    const group = a.doc.getXmlFragment('document-store').get(0) as Y.XmlElement;
    const container = new Y.XmlElement('blockContainer');
    container.setAttribute('id', 'b1');
    group.insert(0, [container]);
    container.insert(0, [paragraph]);
    paragraph.insert(0, [new Y.XmlText('Hello there')]);
    await until(() => workspace.sql("SELECT preview FROM docs WHERE id = 'typed1'") === 'Hello there', 'the derived preview');
    const description = JSON.parse(workspace.sql("SELECT description FROM docs WHERE id = 'typed1'")) as { type: string }[];
    expect(description[0].type).toBe('paragraph');
  });
});

describe('storage', () => {
  it('folds the log into a snapshot every N updates and on unload, and loads the same document', async () => {
    await service({ compactEvery: 3 });
    workspace.addTask('compact1');
    const a = open('compact1');
    await synced(a);
    for (let i = 0; i < 7; i++) {
      a.doc.getText('t').insert(i, String(i));
      await until(async () => Number(workspace.sql("SELECT COUNT(*) FROM collab_updates WHERE room = 'task:compact1'")) + Number(workspace.sql("SELECT COUNT(*) FROM collab_snapshots WHERE room = 'task:compact1'")) > 0, 'storage');
    }
    await until(() => workspace.sql("SELECT COUNT(*) FROM collab_snapshots WHERE room = 'task:compact1'") === '1', 'a snapshot');
    expect(Number(workspace.sql("SELECT COUNT(*) FROM collab_updates WHERE room = 'task:compact1'"))).toBeLessThan(7);
    a.destroy();
    await until(() => workspace.sql("SELECT COUNT(*) FROM collab_updates WHERE room = 'task:compact1'") === '0', 'compaction on unload');
    expect((await storedDoc(workspace.apiUrl, workspace.dataDir, 'compact1')).getText('t').toString()).toBe('0123456');
  });

  it('loses no acknowledged change when the workspace server restarts under an open room', async () => {
    await service();
    workspace.addTask('restart1');
    const a = open('restart1');
    const b = open('restart1', 'bob');
    await Promise.all([synced(a), synced(b)]);
    a.doc.getText('t').insert(0, 'before ');
    await until(() => textOf(b) === 'before ', 'first change');
    await workspace.stop();
    a.doc.getText('t').insert(7, 'during ');
    await new Promise((r) => setTimeout(r, 300));
    await workspace.restart();
    b.doc.getText('t').insert(0, '> ');
    await until(() => textOf(a) === '> before during ' && textOf(b) === '> before during ', 'convergence after the restart');
    await until(
      async () => (await storedDoc(workspace.apiUrl, workspace.dataDir, 'restart1')).getText('t').toString() === '> before during ',
      'everything stored',
    );
  });
});
