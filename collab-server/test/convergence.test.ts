// Randomized convergence through the real service and workspace server: editors type, delete,
// drop off and come back while the workspace server restarts (its calls fail meanwhile, so
// rooms reset) and then the service restarts; afterwards every editor holds the same document,
// and so does the state the workspace server stored. The seed is printed so a failure can be
// replayed with QV_CONVERGENCE_SEED.
import { afterAll, beforeAll, expect, it } from 'vitest';
import * as Y from 'yjs';

import type { CollabServer } from '../src/server.js';
import { storedDoc } from './support/clients.js';
import { startCollab } from './support/collab.js';
import { editRandomly, mapText } from './support/convergence.js';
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

it('converges across random disconnects and restarts of both services, and the stored state equals the editors\'', async () => {
  let service: CollabServer = await startCollab(workspace, { compactEvery: 25 });
  const port = service.port;
  const editors = await editRandomly({
    port,
    room: 'converge',
    tokens: ['ada', 'bob', 'ada', 'bob'].map((user) => workspace.token(user, 'teamA')),
    steps: 240,
    at: {
      60: () => workspace.stop(),
      90: () => workspace.restart(),
      160: async () => {
        await service.close();
        service = await startCollab(workspace, { compactEvery: 25, port });
      },
    },
  });
  try {
    const expected = editors[0].doc;
    expect(expected.getText('t').length).toBeGreaterThan(0);
    // Once the room has unloaded, the stored state loaded afresh equals what the editors hold.
    await service.close();
    const stored = await storedDoc(workspace.apiUrl, workspace.dataDir, 'converge');
    expect(stored.getText('t').toString()).toBe(expected.getText('t').toString());
    expect(mapText(stored)).toBe(mapText(expected));
    expect(Y.encodeStateVector(stored)).toEqual(Y.encodeStateVector(expected));
  } finally {
    for (const editor of editors) editor.destroy();
    await service.close();
  }
});
