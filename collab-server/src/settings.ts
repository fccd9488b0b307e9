// Settings of the collaboration service, from QV_* environment variables.
export interface CollabSettings {
  host: string;
  port: number;
  dataDir: string;
  // The workspace server's API as this service reaches it (loopback).
  apiUrl: string;
  // Largest WebSocket message accepted; larger ones close the connection (1009).
  maxMessageBytes: number;
  // A room's logged updates are folded into one snapshot after this many.
  compactEvery: number;
  // The largest encoded document a room may grow to; an update that would take it further is
  // refused (its connection closes with 1009) and the room stays as it was.
  maxDocumentBytes: number;
  // The most Yjs bytes sent to the workspace server in one call: a larger snapshot goes in
  // parts, and logged updates are appended in batches of at most this much (a single update
  // is never split). After base64 (x4/3) it must fit the workspace server's request limit.
  partBytes: number;
  // Derived fields are written this long after the last change, and at most this long after
  // the first unwritten one while changes keep coming.
  derivedDelayMs: number;
  derivedMaxDelayMs: number;
}

function integer(env: NodeJS.ProcessEnv, name: string, fallback: number, min: number, max: number): number {
  const raw = env[name];
  const value = raw === undefined || raw === '' ? fallback : Number(raw);
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new Error(`invalid setting ${name}: ${raw}`);
  }
  return value;
}

export function readSettings(env: NodeJS.ProcessEnv = process.env): CollabSettings {
  const apiPort = integer(env, 'QV_API_PORT', 4000, 1, 65535);
  return {
    host: env.QV_COLLAB_HOST ?? '127.0.0.1',
    port: integer(env, 'QV_COLLAB_PORT', 4001, 0, 65535),
    dataDir: env.QV_DATA_DIR ?? 'var',
    apiUrl: (env.QV_COLLAB_API_URL ?? `http://127.0.0.1:${apiPort}`).replace(/\/+$/, ''),
    maxMessageBytes: integer(env, 'QV_COLLAB_MAX_MESSAGE_BYTES', 4 * 1024 * 1024, 1024, 64 * 1024 * 1024),
    compactEvery: integer(env, 'QV_COLLAB_COMPACT_EVERY', 200, 1, 1_000_000),
    maxDocumentBytes: integer(env, 'QV_COLLAB_MAX_DOCUMENT_BYTES', 32 * 1024 * 1024, 1024, 1024 * 1024 * 1024),
    partBytes: integer(env, 'QV_COLLAB_PART_BYTES', 4 * 1024 * 1024, 1024, 64 * 1024 * 1024),
    derivedDelayMs: integer(env, 'QV_COLLAB_DERIVED_DELAY_MS', 2000, 0, 600_000),
    derivedMaxDelayMs: integer(env, 'QV_COLLAB_DERIVED_MAX_DELAY_MS', 10_000, 0, 600_000),
  };
}
