// Benchmark of the collaboration service (not a test): 20 editors typing in bursts into one
// room through the service and the workspace server, reporting the round trip of a change
// from one editor to another (p50, p99) and the service's memory; then the time to open a
// room whose stored state is about 1 MB, cold (loaded from storage) and warm (already open).
//
//   cd collab-server && npx tsc -p tsconfig.json --outDir bench/dist && \
//   QV_COLLAB_ENTRY=bench/dist/index.js QV_SERVER_BINARY=<build>/workspace-server/quorvane-workspace-server \
//   npx vitest run --config bench/vitest.config.ts
//
// QV_BENCH_FAKE=1 puts an in-memory stand-in in place of the workspace server, which shows
// the service's own share of the round trip.
import { spawn, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import * as Y from 'yjs';
import type { WebsocketProvider } from 'y-websocket';

import { WorkspaceApi } from '../src/workspace-api.js';
import { provider, synced, until } from '../test/support/clients.js';
import { FakeWorkspace } from '../test/support/fake-workspace.js';
import { freePort, WorkspaceServer } from '../test/support/workspace-server.js';

const EDITORS = 20;
const BURSTS = 10;
const KEYS_PER_BURST = 8;
const KEY_INTERVAL_MS = 40;
const PAUSE_MS = 400;

// The workspace server, or the stand-in, as this benchmark uses it.
interface Backend {
  apiUrl: string;
  dataDir: string;
  token(user: string, team: string): string;
  dispose(): Promise<void>;
}

async function backend(): Promise<Backend> {
  if (process.env.QV_BENCH_FAKE) {
    const fake = new FakeWorkspace();
    await fake.start();
    return { apiUrl: fake.apiUrl, dataDir: fake.dataDir, token: (user) => user, dispose: () => fake.stop() };
  }
  const real = await WorkspaceServer.start();
  real.seedTeams();
  real.addTask('bench1');
  real.addTask('big1');
  return real;
}

let workspace: Backend;
let service: ChildProcess;
let port: number;

function rssMiB(pid: number): number {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  return kb / 1024;
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

beforeAll(async () => {
  workspace = await backend();
  port = await freePort();
  service = spawn(process.execPath, [path.resolve(process.env.QV_COLLAB_ENTRY ?? path.join(import.meta.dirname, '..', 'dist', 'index.js'))], {
    env: { ...process.env, QV_COLLAB_PORT: String(port), QV_DATA_DIR: workspace.dataDir, QV_COLLAB_API_URL: workspace.apiUrl },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  await until(async () => fetch(`http://127.0.0.1:${port}/healthz`).then((r) => r.ok).catch(() => false), 'the service');
});

afterAll(async () => {
  service?.kill('SIGTERM');
  await workspace?.dispose();
});

it('20 editors typing into one room', async () => {
  const editors: WebsocketProvider[] = [];
  for (let i = 0; i < EDITORS; i++) editors.push(provider(port, 'bench1', workspace.token(i % 2 ? 'bob' : 'ada', 'teamA')));
  await Promise.all(editors.map(synced));
  const baseline = rssMiB(service.pid!);

  // Every keystroke also stamps its send time; the observer (editor 0) measures arrival.
  const latencies: number[] = [];
  const observer = editors[0].doc.getMap<number>('stamps');
  observer.observe((event) => {
    if (event.transaction.local) return;
    const now = performance.now();
    for (const key of event.keysChanged) latencies.push(now - (observer.get(key) ?? now));
  });
  let peak = baseline;
  const typing = editors.slice(1).map(async (editor, index) => {
    const text = editor.doc.getText('t');
    const stamps = editor.doc.getMap<number>('stamps');
    await new Promise((r) => setTimeout(r, index * 17));
    for (let burst = 0; burst < BURSTS; burst++) {
      for (let key = 0; key < KEYS_PER_BURST; key++) {
        editor.doc.transact(() => {
          text.insert(Math.floor(Math.random() * (text.length + 1)), 'x');
          stamps.set(`${editor.doc.clientID}:${burst}:${key}`, performance.now());
        });
        await new Promise((r) => setTimeout(r, KEY_INTERVAL_MS));
      }
      peak = Math.max(peak, rssMiB(service.pid!));
      await new Promise((r) => setTimeout(r, PAUSE_MS));
    }
  });
  await Promise.all(typing);
  const expected = (EDITORS - 1) * BURSTS * KEYS_PER_BURST;
  await until(() => latencies.length >= expected, 'every keystroke at the observer', 60_000);
  latencies.sort((a, b) => a - b);
  console.log(
    `editing: ${EDITORS} editors, ${expected} changes; round trip p50 ${percentile(latencies, 50).toFixed(1)} ms, ` +
      `p99 ${percentile(latencies, 99).toFixed(1)} ms, max ${latencies.at(-1)!.toFixed(1)} ms; ` +
      `service RSS ${baseline.toFixed(0)} MiB with the room open, peak ${peak.toFixed(0)} MiB`,
  );
  for (const editor of editors) editor.destroy();
});

it('opening a room with a 1 MB state', async () => {
  const doc = new Y.Doc();
  const fragment = doc.getXmlFragment('document-store');
  const paragraphs: Y.XmlElement[] = [];
  for (let i = 0; Y.encodeStateAsUpdate(doc).length < 1024 * 1024; i++) {
    paragraphs.length = 0;
    for (let j = 0; j < 200; j++) {
      const p = new Y.XmlElement('paragraph');
      p.insert(0, [new Y.XmlText(`Paragraph ${i}.${j}: ${'lorem ipsum dolor sit amet '.repeat(3)}`)]);
      paragraphs.push(p);
    }
    fragment.insert(fragment.length, paragraphs);
  }
  const state = Y.encodeStateAsUpdate(doc);
  await new WorkspaceApi(workspace.apiUrl, workspace.dataDir).append('big1', [state]);
  const times: Record<string, number> = {};
  for (const round of ['cold', 'warm']) {
    const started = performance.now();
    const reader = provider(port, 'big1', workspace.token('bob', 'teamA'));
    await synced(reader);
    times[round] = performance.now() - started;
    if (round === 'cold') {
      // Stay open so the second reader finds the room loaded.
      (globalThis as { keepOpen?: WebsocketProvider }).keepOpen = reader;
    } else {
      reader.destroy();
      (globalThis as { keepOpen?: WebsocketProvider }).keepOpen?.destroy();
    }
  }
  console.log(
    `open: state ${(state.length / 1024 / 1024).toFixed(2)} MB; cold (load from storage) ${times.cold.toFixed(0)} ms, ` +
      `warm (room open) ${times.warm.toFixed(0)} ms; service RSS ${rssMiB(service.pid!).toFixed(0)} MiB`,
  );
});
