import { ApolloProvider } from '@apollo/client';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { graphQLError, recordingClient, type Responder } from 'src/components/auth/auth-test-harness';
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

  it('leaves for a fresh sign-in page once the server has ended the session', async () => {
    const { result, sent } = logoutWith(() => ({ data: { logout: true } }));
    let left: boolean | undefined;
    await act(async () => {
      left = await result.current.logout();
    });
    expect(sent.map((s) => s.name)).toEqual(['Logout']);
    expect(left).toBe(true);
    expect(page.loaded).toEqual(['http://localhost:3000/signin']);
  });

  it.each([
    ['unreachable', () => new Error('offline')],
    ['refusing', () => graphQLError('Internal error')],
    ['answering false', () => ({ data: { logout: false } })],
  ] as [string, Responder][])('with the server %s the user stays on the page, still signed in', async (_, respond) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { result } = logoutWith(respond);
    let left: boolean | undefined;
    await act(async () => {
      left = await result.current.logout();
    });
    expect(left).toBe(false);
    expect(page.loaded).toEqual([]);
  });
});
