// The client under test is built with the default API addresses; this run's servers listen on
// free ports, so the page's HTTP requests (and, when asked, its subscription socket) are carried
// over to the real API.
import type { BrowserContext } from '@playwright/test';

export const BUILT_API = 'http://localhost:4000';
const BUILT_WS = 'ws://localhost:4000';

export async function reachRealApi(
  context: BrowserContext,
  { sockets = true, apiUrl = process.env.QV_API_URL! }: { sockets?: boolean; apiUrl?: string } = {},
): Promise<void> {
  await context.route(`${BUILT_API}/**`, async (route) => {
    const url = route.request().url().replace(BUILT_API, apiUrl);
    const response = await route.fetch({ url });
    await route.fulfill({ response });
  });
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
