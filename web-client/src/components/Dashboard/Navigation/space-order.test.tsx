import { ApolloClient, ApolloLink, ApolloProvider, Observable, type FetchResult } from '@apollo/client';
import { act, cleanup, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { useSpaceData } from 'src/hooks/spaces/use-space-data';
import { useSpacePosition } from 'src/hooks/spaces/use-space-position';
import { GET_PROJECTS, GET_USERS } from 'src/js/queries';
import { clearCookies, setSignedIn } from 'src/test-support';
import { ThemeProvider } from 'src/tessel';
import { createCache } from 'src/utils/apollo/create-cache';
import { initTranslations } from 'src/utils/startup/i18n';
import { NavigationMaster } from './NavigationMaster';

const ME = 'u1';

function space(id: string, name: string, position: number, isPersonal = false) {
  return {
    __typename: 'Project',
    id,
    name,
    isPersonal,
    logo: '',
    color: '#123456',
    position,
    updated: null,
    unread: 0,
    lastMessage: null,
    createdAt: '2026-01-01T00:00:00.000Z',
    deletedAt: null,
    users: [{ __typename: 'User', id: ME, isAuth: true }],
  };
}

interface Sent {
  name: string;
  variables: Record<string, unknown>;
}

// A real cache behind a link that answers position writes, failing those for `refused` spaces.
function clientWith(spaces: ReturnType<typeof space>[], refused: readonly string[] = []) {
  const sent: Sent[] = [];
  const link = new ApolloLink(
    (operation) =>
      new Observable<FetchResult>((observer) => {
        if (operation.operationName !== 'UpdateSpacePosition') {
          observer.next({ data: { getUser: null } });
          observer.complete();
          return;
        }
        sent.push({ name: operation.operationName, variables: operation.variables });
        const ok = !refused.includes(String(operation.variables.project));
        setTimeout(() => {
          observer.next(ok ? { data: { updateSpacePosition: true } } : { data: null, errors: [{ message: 'no' } as never] });
          observer.complete();
        }, 0);
      }),
  );
  const client = new ApolloClient({ link, cache: createCache() });
  client.writeQuery({ query: GET_PROJECTS, data: { getProjects: spaces } });
  client.writeQuery({ query: GET_USERS, data: { getUsers: [] } });
  return { client, sent };
}

function wrapperFor(client: ApolloClient<unknown>) {
  return ({ children }: { children: ReactNode }) => (
    <MemoryRouter initialEntries={['/overview']}>
      <ApolloProvider client={client}>
        <ThemeProvider>{children}</ThemeProvider>
      </ApolloProvider>
    </MemoryRouter>
  );
}

describe('space tree order', () => {
  beforeAll(() => {
    initTranslations();
  });
  afterEach(() => {
    cleanup();
    clearCookies();
  });

  it('shows placed spaces by position, then the personal space, then the other unplaced ones', async () => {
    setSignedIn(true);
    const { client } = clientWith([
      space('a', 'Alpha', 300),
      space('b', 'Beta', 0),
      space('p', 'Mine', 0, true),
      space('c', 'Gamma', 100),
      space('d', 'Delta', 0),
    ]);
    const Wrapper = wrapperFor(client);
    render(
      <Wrapper>
        <NavigationMaster />
      </Wrapper>,
    );
    await waitFor(() =>
      expect(screen.getAllByTestId('space-name').map((n) => n.textContent)).toEqual(['Gamma', 'Alpha', 'Mine', 'Beta', 'Delta']),
    );
    // The personal space has neither grip nor menu.
    const personal = screen.getAllByTestId('sidebar-space')[2];
    expect(personal.querySelector('[data-testid="space-grip"]')).toBeNull();
    expect(screen.getAllByTestId('space-grip')).toHaveLength(4);
  });

  it('a first drag on a fresh team places every space where it was shown, and the order holds in the cache', async () => {
    setSignedIn(true);
    const { client, sent } = clientWith([space('p', 'Mine', 0, true), space('x', 'X', 0), space('y', 'Y', 0), space('z', 'Z', 0)]);
    const { result } = renderHook(() => ({ data: useSpaceData(), position: useSpacePosition() }), { wrapper: wrapperFor(client) });
    await waitFor(() => expect(result.current.data.spaces.map((s) => s.name)).toEqual(['Mine', 'X', 'Y', 'Z']));

    let saved = false;
    await act(async () => {
      saved = await result.current.position.moveSpace(result.current.data.spaces, 3, 0);
    });
    expect(saved).toBe(true);
    expect(sent.map((s) => [s.variables.project, s.variables.position])).toEqual([
      ['p', 100],
      ['x', 200],
      ['y', 300],
      ['z', 50],
    ]);
    expect(result.current.data.spaces.map((s) => s.name)).toEqual(['Z', 'Mine', 'X', 'Y']);
  });

  it('a drop in place sends nothing; a refused write falls back to the order the server holds', async () => {
    setSignedIn(true);
    const { client, sent } = clientWith([space('a', 'A', 100), space('b', 'B', 200), space('c', 'C', 300)], ['c']);
    const { result } = renderHook(() => ({ data: useSpaceData(), position: useSpacePosition() }), { wrapper: wrapperFor(client) });
    await waitFor(() => expect(result.current.data.spaces).toHaveLength(3));
    await act(async () => {
      expect(await result.current.position.moveSpace(result.current.data.spaces, 1, 1)).toBe(false);
    });
    expect(sent).toEqual([]);
    await act(async () => {
      expect(await result.current.position.moveSpace(result.current.data.spaces, 2, 0)).toBe(false);
    });
    expect(sent.map((s) => s.variables)).toEqual([{ project: 'c', position: 50 }]);
    expect(result.current.data.spaces.map((s) => s.name)).toEqual(['A', 'B', 'C']);
  });
});
