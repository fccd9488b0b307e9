import { ApolloProvider } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { recordingClient, type Responder } from 'src/components/auth/auth-test-harness';
import { useUserAuth } from './use-user-auth';

const page = vi.hoisted(() => ({ loaded: [] as string[] }));
vi.mock('./page-load', () => ({ loadPage: (address: string) => page.loaded.push(address) }));

function logoutWith(respond: Responder) {
  const { client, sent } = recordingClient(respond);
  const wrapper = ({ children }: { children: ReactNode }) => <ApolloProvider client={client}>{children}</ApolloProvider>;
  return { ...renderHook(() => useUserAuth(), { wrapper }), sent };
}

describe('useUserAuth', () => {
  afterEach(() => {
    page.loaded = [];
    vi.restoreAllMocks();
  });

  it.each([
    ['answered', () => ({ data: { logout: true } })],
    ['unreachable', () => new Error('offline')],
  ] as [string, Responder][])('sign-out with the server %s ends in a fresh sign-in page', async (_, respond) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { result, sent } = logoutWith(respond);
    await act(() => result.current.logout());
    expect(sent.map((s) => s.name)).toEqual(['Logout']);
    expect(page.loaded).toEqual(['http://localhost:3000/signin']);
  });
});
