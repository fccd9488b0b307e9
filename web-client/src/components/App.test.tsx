import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { clearCookies, setMobile, setSignedIn } from 'src/test-support';
import { initTranslations } from 'src/utils/startup/i18n';

const created = vi.hoisted(() => ({ fail: false }));
const prefetch = vi.hoisted(() => ({ release: () => undefined as void, calls: 0, firstPaint: undefined as Promise<unknown> | undefined }));

vi.mock('src/utils/startup/apollo-client', async () => {
  const { ApolloClient, InMemoryCache } = await import('@apollo/client');
  return {
    createApolloClient: async () => {
      if (created.fail) throw new Error('no transport');
      return { client: new ApolloClient({ cache: new InMemoryCache() }), wsClient: {} };
    },
  };
});
vi.mock('src/utils/startup/prefetch', () => ({
  defaultPrefetchEnv: () => ({ path: window.location.pathname, signedIn: true, storage: window.localStorage }),
  prefetchInitialData: (_client: unknown, env: { firstPaint?: Promise<unknown> }) => {
    prefetch.calls += 1;
    prefetch.firstPaint = env.firstPaint;
    return new Promise<boolean>((resolve) => {
      prefetch.release = () => resolve(true);
    });
  },
}));

import { App } from './App';

const loadingScreen = () => screen.queryByRole('status', { name: 'Loading' });

describe('root view', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    clearCookies();
    vi.restoreAllMocks();
    created.fail = false;
    prefetch.calls = 0;
  });

  it('on a lightweight route it fades at once, without prefetching', async () => {
    setMobile(false);
    window.history.pushState({}, '', '/meetingroom/r1');
    render(<App />);
    expect(loadingScreen()).not.toBeNull();
    await screen.findByTestId('view-meeting-room', {}, { timeout: 5000 });
    await waitFor(() => expect(loadingScreen()).toBeNull(), { timeout: 5000 });
    expect(prefetch.calls).toBe(0);
  });

  it('on the dashboard it waits for the prefetch, then for the painted layout', async () => {
    setMobile(false);
    setSignedIn(true);
    window.history.pushState({}, '', '/overview');
    render(<App />);
    await waitFor(() => expect(prefetch.calls).toBe(1), { timeout: 5000 });
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.queryByTestId('main-home')).toBeNull();
    expect(loadingScreen()?.getAttribute('data-fading')).toBe('false');
    prefetch.release();
    await screen.findByTestId('main-home', {}, { timeout: 5000 });
    await waitFor(() => expect(loadingScreen()).toBeNull(), { timeout: 5000 });
  });

  it("lets the prefetch's later stages start once the loading screen is let go, not before", async () => {
    setMobile(false);
    setSignedIn(true);
    window.history.pushState({}, '', '/overview');
    render(<App />);
    await waitFor(() => expect(prefetch.calls).toBe(1), { timeout: 5000 });
    let painted = false;
    void prefetch.firstPaint?.then(() => (painted = true));
    await new Promise((r) => setTimeout(r, 50));
    expect(painted).toBe(false);
    prefetch.release();
    await screen.findByTestId('main-home', {}, { timeout: 5000 });
    await waitFor(() => expect(loadingScreen()?.getAttribute('data-fading') ?? 'gone').not.toBe('false'), { timeout: 5000 });
    await waitFor(() => expect(painted).toBe(true));
  });

  it('keeps the loading screen when the client cannot be created', async () => {
    created.fail = true;
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.history.pushState({}, '', '/signin');
    render(<App />);
    await waitFor(() => expect(error).toHaveBeenCalledWith('Failed to initialize Apollo Client:', expect.any(Error)), { timeout: 5000 });
    await new Promise((r) => setTimeout(r, 1200));
    expect(loadingScreen()?.getAttribute('data-fading')).toBe('false');
  });
});
