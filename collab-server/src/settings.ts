// Settings of the collaboration service, from QV_COLLAB_* environment variables.
export interface CollabSettings {
  host: string;
  port: number;
  dataDir: string;
}

export function readSettings(env: NodeJS.ProcessEnv = process.env): CollabSettings {
  const port = Number(env.QV_COLLAB_PORT ?? '4001');
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error(`invalid setting QV_COLLAB_PORT: ${env.QV_COLLAB_PORT}`);
  }
  return {
    host: env.QV_COLLAB_HOST ?? '127.0.0.1',
    port,
    dataDir: env.QV_DATA_DIR ?? 'var',
  };
}
