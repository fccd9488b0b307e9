import { createClient, type Client } from 'graphql-ws';
import { getCookie } from 'src/utils/helpers/get-cookie';
import { installImmediateRetryTriggers, retryScheduler, type RetryScheduler } from './retry-schedule';

export const KEEP_ALIVE_MS = 10000;

export type ConnectionPayload = {
  authorization: string;
  user: string;
};

/** Computed at every connection attempt, so a refreshed session is picked up on reconnection. */
export function connectionPayload(): ConnectionPayload | undefined {
  const token = getCookie('ws-access-token');
  const user = getCookie('user');
  if (token === null || user === null) return undefined;
  return { authorization: `Bearer ${token}`, user };
}

/** Retrying only makes sense while the server may still accept us. */
export function shouldRetrySocket(): boolean {
  return getCookie('ws-access-token') !== null;
}

export interface WsClientOptions {
  url: string;
  onOpen: () => void;
  scheduler?: RetryScheduler;
  webSocketImpl?: unknown;
}

export function createWsClient({ url, onOpen, scheduler = retryScheduler, webSocketImpl }: WsClientOptions): Client {
  installImmediateRetryTriggers(scheduler);
  return createClient({
    url,
    lazy: true,
    keepAlive: KEEP_ALIVE_MS,
    retryAttempts: Infinity,
    shouldRetry: () => shouldRetrySocket(),
    retryWait: (retries) => scheduler.wait(retries),
    connectionParams: () => connectionPayload(),
    on: { connected: () => onOpen() },
    ...(webSocketImpl ? { webSocketImpl } : {}),
  });
}
