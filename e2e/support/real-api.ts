// The client under test is built with the default API addresses; this run's servers listen on
// free ports, so the page's HTTP requests (and, when asked, its subscription socket) are carried
// over to the real API.
import type { BrowserContext } from '@playwright/test';

export const BUILT_API = 'http://localhost:4000';
const BUILT_WS = 'ws://localhost:4000';
/**
 * The storage address the client is built with. The run's workspace server names this address
 * in what it signs (so the addresses the editor stores are the ones it signs again), and the
 * page's requests to it are carried over to the run's storage listener.
 */
export const BUILT_STORAGE = 'http://127.0.0.1:4002';

/** Carries the page's storage requests (uploads and reads) to the run's storage listener. */
export async function reachRealStorage(context: BrowserContext, storageUrl = process.env.QV_STORAGE_URL!): Promise<void> {
  await context.route(`${BUILT_STORAGE}/**`, async (route) => {
    try {
      const response = await route.fetch({ url: route.request().url().replace(BUILT_STORAGE, storageUrl) });
      await route.fulfill({ response });
    } catch (error) {
      if (!isDroppedRequest(error)) throw error;
    }
  });
}

/** A storage address as the server signs it, made reachable from the test process. */
export function realStorageAddress(address: string, storageUrl = process.env.QV_STORAGE_URL!): string {
  return address.replace(BUILT_STORAGE, storageUrl);
}

/**
 * Whether a rerouted request failed only because nothing waits for it any more: a reload or a
 * closed page drops its requests in flight, and a test that ends leaves the pages of contexts
 * shared across a file's tests with requests still going.
 */
export function isDroppedRequest(error: unknown): boolean {
  return /disposed|has been closed|Test ended/.test(String(error));
}

export async function reachRealApi(
  context: BrowserContext,
  { sockets = true, apiUrl = process.env.QV_API_URL! }: { sockets?: boolean; apiUrl?: string } = {},
): Promise<void> {
  await context.route(`${BUILT_API}/**`, async (route) => {
    const url = route.request().url().replace(BUILT_API, apiUrl);
    try {
      const response = await route.fetch({ url });
      await route.fulfill({ response });
    } catch (error) {
      if (!isDroppedRequest(error)) throw error;
    }
  });
  await reachRealStorage(context);
  if (!sockets) return;
  // Socket addresses cannot be rerouted; the page's socket constructor is pointed at the real one.
  await context.addInitScript(
    ([built, real]) => {
      const Native = window.WebSocket;
      class Rerouted extends Native {
        constructor(url: string | URL, protocols?: string | string[]) {
          super(String(url).replace(built, real), protocols);
        }
      }
      window.WebSocket = Rerouted;
    },
    [BUILT_WS, apiUrl.replace(/^http/, 'ws')],
  );
}
