import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import { BUILT_API, reachRealApi } from '../support/real-api';
import { startServers, type RunningServers } from '../support/servers';
import { registerThroughPages } from '../support/sign-up';

// Servers of this file's own: one test restarts the workspace server under the page.
let servers: RunningServers;

test.beforeAll(async () => {
  servers = await startServers();
});
test.afterAll(async () => {
  await servers?.stop();
});

async function signUp(page: Page, context: BrowserContext): Promise<void> {
  await reachRealApi(context, { apiUrl: servers.apiUrl });
  await registerThroughPages(page, servers.webUrl, 'Lia Park');
}

interface LoadingTrace {
  events: { what: string; layoutShown: boolean }[];
  opacities: number[];
}

test('the loading screen fades out over a dashboard that is already painted', async ({ page, context }) => {
  await signUp(page, context);
  // Watches the root view's states from the first byte of the next page load: the screen shown,
  // the screen fading, the screen gone, and the frames in which the dashboard was laid out.
  await context.addInitScript(() => {
    const trace: LoadingTrace = { events: [], opacities: [] };
    (window as unknown as { __loading: LoadingTrace }).__loading = trace;
    const layoutShown = () => {
      const layout = document.querySelector('[data-testid="dashboard-layout"]');
      if (!layout) return false;
      const box = layout.getBoundingClientRect();
      return box.width > 0 && box.height > 0;
    };
    const note = (what: string) => trace.events.push({ what, layoutShown: layoutShown() });
    const seen = new Set<string>();
    const once = (what: string) => {
      if (seen.has(what)) return;
      seen.add(what);
      note(what);
    };
    const frame = () => {
      const screen = document.querySelector<HTMLElement>('.qv-loading');
      if (layoutShown()) once('layout in a frame');
      if (screen?.dataset.fading === 'true') trace.opacities.push(Number(getComputedStyle(screen).opacity));
      if (!seen.has('done')) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    new MutationObserver(() => {
      const screen = document.querySelector<HTMLElement>('.qv-loading');
      if (screen) once('loading');
      if (screen?.dataset.fading === 'true') once('fading');
      if (!screen && seen.has('loading')) once('done');
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-fading'] });
  });

  await page.goto(`${servers.webUrl}/overview`);
  await expect(page.getByTestId('dashboard-layout')).toBeVisible();
  await expect(page.locator('.qv-loading')).toHaveCount(0);
  const trace = await page.evaluate(() => (window as unknown as { __loading: LoadingTrace }).__loading);

  expect(trace.events.map((e) => e.what)).toEqual(['loading', 'layout in a frame', 'fading', 'done']);
  expect(trace.events.find((e) => e.what === 'fading')?.layoutShown).toBe(true);
  expect(trace.events.find((e) => e.what === 'loading')?.layoutShown).toBe(false);
  // A fade, not a cut: the frames after the fade began still show the screen, going clear.
  expect(trace.opacities.length).toBeGreaterThan(1);
  expect(trace.opacities[0]).toBeGreaterThan(0.5);
  expect(trace.opacities.at(-1)).toBeLessThan(trace.opacities[0]);
});

test('after the workspace server restarts, the socket reconnects and every active query is asked again once', async ({ page, context }) => {
  let acks = 0;
  page.on('websocket', (socket) => {
    socket.on('framereceived', ({ payload }) => {
      if (String(payload).includes('"connection_ack"')) acks += 1;
    });
  });
  await signUp(page, context);
  await expect.poll(() => acks).toBeGreaterThanOrEqual(1);
  // Past the start-up prefetch's last stage, so nothing else is on its way.
  await page.waitForTimeout(4000);

  const queries: string[] = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(BUILT_API) || request.method() !== 'POST') return;
    const body = request.postDataJSON() as { operationName?: string; query?: string } | null;
    if (body?.query?.trimStart().startsWith('query')) queries.push(body.operationName ?? '');
  });
  await page.waitForTimeout(1000);
  expect(queries).toEqual([]);

  const acksBefore = acks;
  await servers.restartWorkspaceServer();
  await expect.poll(() => acks, { timeout: 45_000 }).toBe(acksBefore + 1);
  await page.waitForTimeout(3000);

  expect(queries.length).toBeGreaterThan(0);
  expect(queries).toContain('GetUser');
  expect([...queries].sort()).toEqual([...new Set(queries)].sort());
  await expect(page.getByTestId('dashboard-layout')).toBeVisible();
  expect(page.url()).toMatch(/\/overview(\?|$)/);
});
