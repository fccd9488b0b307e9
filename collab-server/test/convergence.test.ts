// Randomized convergence: several editors type, delete, drop off and come back through the
// real service while it restarts once; afterwards every editor holds the same document, and so
// does the state stored by the workspace server. The seed is printed so a failure can be replayed
// with QV_CONVERGENCE_SEED.
import { afterAll, beforeAll, expect, it } from 'vitest';
import * as Y from 'yjs';
import type { WebsocketProvider } from 'y-websocket';

import type { CollabServer } from '../src/server.js';
import { provider, storedDoc, synced, until } from './support/clients.js';
import { startCollab } from './support/collab.js';
import { WorkspaceServer } from './support/workspace-server.js';

let workspace: WorkspaceServer;
beforeAll(async () => {
  workspace = await WorkspaceServer.start();
  workspace.seedTeams();
  workspace.addTask('converge');
});
afterAll(async () => {
  await workspace?.dispose();
});

function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function edit(doc: Y.Doc, random: () => number, step: number): void {
  const text = doc.getText('t');
  const map = doc.getMap('m');
  const roll = random();
  if (roll < 0.55 || text.length === 0) {
    text.insert(Math.floor(random() * (text.length + 1)), `${step}${'abc'[Math.floor(random() * 3)]}`);
  } else if (roll < 0.85) {
    const at = Math.floor(random() * text.length);
    text.delete(at, Math.min(text.length - at, 1 + Math.floor(random() * 3)));
  } else {
    map.set(`k${Math.floor(random() * 5)}`, step);
  }
}

it('converges across random disconnects and a service restart, and the stored state equals the editors\'', async () => {
  const seed = Number(process.env.QV_CONVERGENCE_SEED ?? Math.floor(Math.random() * 2 ** 31));
  console.log(`convergence seed ${seed}`);
  const random = mulberry32(seed);
  let service: CollabServer = await startCollab(workspace, { compactEvery: 25 });
  const port = service.port;
  const users = ['ada', 'bob', 'ada', 'bob'];
  const editors: WebsocketProvider[] = users.map((user) => provider(port, 'converge', workspace.token(user, 'teamA')));
  try {
    await Promise.all(editors.map(synced));
    const steps = 240;
    for (let step = 0; step < steps; step++) {
      if (step === steps / 2) {
        await service.close();
        service = await startCollab(workspace, { compactEvery: 25, port });
      }
      const editor = editors[Math.floor(random() * editors.length)];
      const roll = random();
      if (roll < 0.08 && editor.shouldConnect) editor.disconnect();
      else if (roll < 0.16 && !editor.shouldConnect) editor.connect();
      else edit(editor.doc, random, step);
      if (random() < 0.3) await new Promise((r) => setTimeout(r, Math.floor(random() * 15)));
    }
    for (const editor of editors) if (!editor.shouldConnect) editor.connect();
    const same = () => {
      const first = editors[0].doc;
      return editors.every(
        (e) =>
          e.synced &&
          e.doc.getText('t').toString() === first.getText('t').toString() &&
          JSON.stringify(e.doc.getMap('m').toJSON()) === JSON.stringify(first.getMap('m').toJSON()),
      );
    };
    await until(same, 'every editor to hold the same document', 30_000);
    const expected = editors[0].doc;
    expect(expected.getText('t').length).toBeGreaterThan(0);

    // Stored state, loaded afresh, equals what the editors hold once the room has unloaded.
    await service.close();
    const stored = await storedDoc(workspace.apiUrl, workspace.dataDir, 'converge');
    expect(stored.getText('t').toString()).toBe(expected.getText('t').toString());
    expect(stored.getMap('m').toJSON()).toEqual(expected.getMap('m').toJSON());
    expect(Y.encodeStateVector(stored)).toEqual(Y.encodeStateVector(expected));
  } finally {
    for (const editor of editors) editor.destroy();
    await service.close();
  }
});
