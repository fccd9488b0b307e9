// When storing fails, a room resets and its editors send their unstored changes again: with
// one append in ten refused, editors still converge and storage ends up holding what they hold.
import { expect, it } from 'vitest';

import { startCollabServer } from '../src/server.js';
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
