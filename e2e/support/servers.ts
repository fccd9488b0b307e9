// Starts the real workspace server and collaboration service on free loopback ports with a
// temporary data folder, and stops them again.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILT_STORAGE } from './real-api';

export const repoRoot = path.resolve(import.meta.dirname, '..', '..');

export interface RunningServers {
  webUrl: string;
  apiUrl: string;
  collabUrl: string;
  storageUrl: string;
  dataDir: string;
  stop(): Promise<void>;
  /** Stops the workspace server and starts it again on the same ports and data folder. */
  restartWorkspaceServer(): Promise<void>;
}

export interface ServerOptions {
  /** Further workspace server arguments, e.g. a short `--access-token-seconds`. */
  serverArgs?: string[];
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

async function waitForHealth(url: string, child: ChildProcess, name: string): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) {
      throw new Error(`${name} exited with status ${child.exitCode} before it was ready`);
    }
    try {
      const res = await fetch(url);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${name} did not become ready at ${url}`);
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

// QV_SERVER_BINARY, QV_WEB_ROOT and QV_COLLAB_ENTRY point a run at other builds than the
// default ones, so several working builds can be tested side by side.
export async function startServers(options: ServerOptions = {}): Promise<RunningServers> {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'qv-e2e-'));
  const [web, api, storage, collab] = await Promise.all([freePort(), freePort(), freePort(), freePort()]);
  const webUrl = `http://localhost:${web}`;
  const apiUrl = `http://localhost:${api}`;
  const collabUrl = `ws://localhost:${collab}`;
  // Storage listens on a free port; the server signs addresses under the client's built storage
  // address, which the pages reach through `reachRealStorage`.
  const storageUrl = `http://127.0.0.1:${storage}`;
  const serverBinary =
    process.env.QV_SERVER_BINARY ?? path.join(repoRoot, 'build', 'workspace-server', 'quorvane-workspace-server');

  const spawnServer = () => spawn(
    serverBinary,
    [
      '--web-port', String(web), '--api-port', String(api), '--storage-port', String(storage),
      '--public-web-url', webUrl, '--public-api-url', apiUrl, '--public-collab-url', collabUrl,
      '--public-storage-url', BUILT_STORAGE, '--data-dir', dataDir,
      '--web-root', process.env.QV_WEB_ROOT ?? path.join(repoRoot, 'web-client', 'dist'), '--log-level', 'warn', '--oauth-local-provider',
      ...(options.serverArgs ?? []),
    ],
    { stdio: ['ignore', 'inherit', 'inherit'] },
  );
  let server = spawnServer();
  const collabServer = spawn(
    process.execPath,
    [process.env.QV_COLLAB_ENTRY ?? path.join(repoRoot, 'collab-server', 'dist', 'index.js')],
    {
    env: {
        ...process.env,
        QV_COLLAB_PORT: String(collab),
        QV_DATA_DIR: dataDir,
        QV_COLLAB_API_URL: `http://127.0.0.1:${api}`,
      },
    stdio: ['ignore', 'ignore', 'inherit'],
    },
  );

  const stop = async () => {
    await Promise.all([stopChild(server), stopChild(collabServer)]);
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    await waitForHealth(`${apiUrl}/healthz`, server, 'workspace server');
    await waitForHealth(`http://127.0.0.1:${collab}/healthz`, collabServer, 'collaboration service');
  } catch (error) {
    await stop();
    throw error;
  }
  const restartWorkspaceServer = async () => {
    await stopChild(server);
    server = spawnServer();
    await waitForHealth(`${apiUrl}/healthz`, server, 'workspace server');
  };
  return { webUrl, apiUrl, collabUrl, storageUrl, dataDir, stop, restartWorkspaceServer };
}
