// When storing fails, a room resets and its editors send their unstored changes again: with
// one append in ten refused, editors still converge and storage ends up holding what they hold.
// A compaction that fails changes nothing and resets nothing; a large one goes in parts; and a
// document may not grow past its size limit.
import { expect, it } from 'vitest';
import * as Y from 'yjs';

import { syncUpdate } from '../src/messages.js';
import { startCollabServer, type ServerSettings } from '../src/server.js';
import { provider, raw, synced, until } from './support/clients.js';
import { editRandomly, mapText } from './support/convergence.js';
import { FakeWorkspace } from './support/fake-workspace.js';

it('converges and stores everything although appends fail now and then', async () => {
  const workspace = new FakeWorkspace();
  await workspace.start();
  workspace.appendFailureRate = 0.1;
  const service = await startCollabServer({
    host: '127.0.0.1',
    port: 0,
    dataDir: workspace.dataDir,
    apiUrl: workspace.apiUrl,
    maxMessageBytes: 1 << 20,
    compactEvery: 25,
    maxDocumentBytes: 32 * 1024 * 1024,
    partBytes: 4 * 1024 * 1024,
    derivedDelayMs: 50,
    derivedMaxDelayMs: 200,
  });
  const editors = await editRandomly({ port: service.port, room: 'flaky', tokens: ['a', 'b', 'c'], steps: 200 });
  try {
    workspace.appendFailureRate = 0;
    await service.close();
    const stored = workspace.stored('flaky');
    expect(stored.getText('t').toString()).toBe(editors[0].doc.getText('t').toString());
    expect(mapText(stored)).toBe(mapText(editors[0].doc));
  } finally {
    for (const editor of editors) editor.destroy();
    await service.close();
    await workspace.stop();
  }
});

async function withService(
  overrides: Partial<ServerSettings>,
  run: (workspace: FakeWorkspace, port: number) => Promise<void>,
): Promise<void> {
  const workspace = new FakeWorkspace();
  await workspace.start();
  const service = await startCollabServer({
    host: '127.0.0.1',
    port: 0,
    dataDir: workspace.dataDir,
    apiUrl: workspace.apiUrl,
    maxMessageBytes: 1 << 20,
    compactEvery: 2,
    maxDocumentBytes: 32 * 1024 * 1024,
    partBytes: 16 * 1024,
    derivedDelayMs: 50,
    derivedMaxDelayMs: 200,
    ...overrides,
  });
  try {
    await run(workspace, service.port);
  } finally {
    await service.close();
    await workspace.stop();
  }
}

// An editor that counts how often its connection closed: a room that resets closes them all.
function editor(port: number) {
  const p = Object.assign(provider(port, 'r1', 'token'), { closes: 0 });
  p.on('connection-close', () => p.closes++);
  return p;
}

it('sends a snapshot larger than a part in parts, and keeps a room open while compaction fails', async () => {
  await withService({}, async (workspace, port) => {
    workspace.compactFails = true;
    const [a, b] = [editor(port), editor(port)];
    try {
      await Promise.all([synced(a), synced(b)]);
      for (let i = 0; i < 6; i++) a.doc.getText('t').insert(0, String(i).repeat(10 * 1024));
      const typed = a.doc.getText('t').toString();
      await until(() => b.doc.getText('t').toString() === typed, 'the other editor');
      await until(() => workspace.stored('r1').getText('t').toString() === typed, 'every change stored');
      expect(workspace.calls.get('compact-part') ?? 0).toBeGreaterThan(0);
      expect(a.closes + b.closes).toBe(0);

      // Once compaction works again the room folds into parts put together as one state.
      workspace.compactFails = false;
      a.doc.getText('t').insert(0, '>');
      a.doc.getText('t').insert(0, '>');
      await until(() => (workspace.calls.get('compact') ?? 0) > 0 && workspace.stored('r1').getText('t').toString() === `>>${typed}`, 'a compaction');
    } finally {
      a.destroy();
      b.destroy();
    }
  });
});

it('refuses an update that would take the document past its size limit, and the room carries on', async () => {
  await withService({ maxDocumentBytes: 40 * 1024 }, async (workspace, port) => {
    const [a, b] = [editor(port), editor(port)];
    try {
      await Promise.all([synced(a), synced(b)]);
      a.doc.getText('t').insert(0, 'x'.repeat(30 * 1024));
      await until(() => b.doc.getText('t').length === 30 * 1024, 'the first block');
      const s = await raw(port, '/collaboration/r1?token=t');
      if (typeof s === 'number') throw new Error(`refused with ${s}`);
      await s.next();
      const extra = new Y.Doc();
      extra.getText('other').insert(0, 'y'.repeat(20 * 1024));
      s.ws.send(syncUpdate(Y.encodeStateAsUpdate(extra)));
      expect(await s.closed).toBe(1009);

      // Deleting most of it and typing 20 KiB stays within the limit and is taken.
      a.doc.getText('t').delete(0, 25 * 1024);
      a.doc.getText('t').insert(0, 'z'.repeat(20 * 1024));
      const expected = a.doc.getText('t').toString();
      await until(() => b.doc.getText('t').toString() === expected, 'the later changes');
      await until(() => workspace.stored('r1').getText('t').toString() === expected, 'stored');
      expect(workspace.stored('r1').getText('other').toString()).toBe('');
      expect(a.closes + b.closes).toBe(0);
    } finally {
      a.destroy();
      b.destroy();
    }
  });
});
