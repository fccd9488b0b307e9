import { afterEach, describe, expect, it, vi } from 'vitest';

const steps = vi.hoisted(() => ({
  log: [] as string[],
  createClient: () => undefined as void,
  finishPrefetch: () => undefined as void,
  finishDashboard: () => undefined as void,
  firstPaint: undefined as Promise<unknown> | undefined,
}));

vi.mock('./apollo-client', () => ({
  createApolloClient: () => {
    steps.log.push('client asked');
    return new Promise((resolve) => {
      steps.createClient = () => resolve({ client: { name: 'client' }, wsClient: {} });
    });
  },
}));
vi.mock('./prefetch', () => ({
  defaultPrefetchEnv: () => ({ path: '/', signedIn: true, storage: { getItem: () => null } }),
  prefetchInitialData: (_client: unknown, env: { path: string; firstPaint?: Promise<unknown> }) => {
    steps.log.push(`prefetch ${env.path}`);
    steps.firstPaint = env.firstPaint;
    return new Promise((resolve) => {
      steps.finishPrefetch = () => resolve(true);
    });
  },
}));
vi.mock('./preload-route-chunk', () => ({
  preloadRouteChunk: (path: string) => {
    steps.log.push(`route code ${path}`);
    return Promise.resolve();
  },
}));
vi.mock('src/components/routes/views', () => ({
  views: {
    Dashboard: {
      load: () => {
        steps.log.push('dashboard code');
        return new Promise((resolve) => {
          steps.finishDashboard = () => resolve({});
        });
      },
    },
  },
}));

import { beginStartUp } from './start-up';

const settled = async (promise: Promise<unknown>) => {
  let done = false;
  void promise.then(
    () => (done = true),
    () => (done = true),
  );
  await new Promise((r) => setTimeout(r, 0));
  return done;
};

describe('start-up', () => {
  afterEach(() => {
    steps.log = [];
    steps.firstPaint = undefined;
  });

  it("asks for the dashboard's and the route's code at once, beside the client, then waits for the first data and the code", async () => {
    const startUp = beginStartUp('/overview/tasks');
    expect(steps.log).toEqual(['dashboard code', 'route code /overview/tasks', 'client asked']);
    steps.createClient();
    await new Promise((r) => setTimeout(r, 0));
    expect(steps.log).toContain('prefetch /overview/tasks');
    expect(await settled(startUp.ready)).toBe(false);
    steps.finishPrefetch();
    expect(await settled(startUp.ready)).toBe(false);
    steps.finishDashboard();
    await expect(startUp.ready).resolves.toEqual({ client: { name: 'client' }, lightweight: false });
  });

  it("hands the prefetch a first paint that settles when the root view says so", async () => {
    const startUp = beginStartUp('/overview');
    steps.createClient();
    await new Promise((r) => setTimeout(r, 0));
    expect(steps.firstPaint).toBeDefined();
    expect(await settled(steps.firstPaint!)).toBe(false);
    startUp.markPainted();
    expect(await settled(steps.firstPaint!)).toBe(true);
  });

  it('on a lightweight route asks for no code and no data, only the client', async () => {
    const startUp = beginStartUp('/signin');
    expect(steps.log).toEqual(['client asked']);
    steps.createClient();
    await expect(startUp.ready).resolves.toEqual({ client: { name: 'client' }, lightweight: true });
    expect(steps.log).toEqual(['client asked']);
  });
});
