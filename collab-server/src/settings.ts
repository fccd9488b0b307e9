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
    derivedDelayMs: integer(env, 'QV_COLLAB_DERIVED_DELAY_MS', 2000, 0, 600_000),
    derivedMaxDelayMs: integer(env, 'QV_COLLAB_DERIVED_MAX_DELAY_MS', 10_000, 0, 600_000),
  };
}
