// The collaboration service in this process, pointed at a running workspace server.
import { startCollabServer, type CollabServer, type ServerSettings } from '../../src/server.js';
import type { WorkspaceServer } from './workspace-server.js';

export function startCollab(workspace: WorkspaceServer, overrides: Partial<ServerSettings> = {}): Promise<CollabServer> {
  return startCollabServer({
    host: '127.0.0.1',
    port: 0,
    dataDir: workspace.dataDir,
    apiUrl: workspace.apiUrl,
    maxMessageBytes: 1024 * 1024,
    compactEvery: 1000,
    maxDocumentBytes: 32 * 1024 * 1024,
    partBytes: 4 * 1024 * 1024,
    derivedDelayMs: 50,
    derivedMaxDelayMs: 200,
    ...overrides,
  });
}
