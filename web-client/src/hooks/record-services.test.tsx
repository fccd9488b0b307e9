import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { InMemoryCache } from '@apollo/client';
import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { GET_PROJECTS, GET_TEAM, GET_USER, GET_USERS } from 'src/js/queries';
import { clearCookies, setSignedIn } from 'src/test-support';
import { useSpaceData } from './spaces/use-space-data';
import { useTeamCurrent } from './teams/use-team-current';
import { useCurrentUser } from './users/use-current-user';

/** Answers by operation whatever the selection: the fixtures carry only the fields under test. */
function wrapper(mocks: Record<string, Record<string, unknown>>) {
  const responses: MockedResponse[] = Object.entries(mocks).map(([name, data]) => {
    const query = { GetUser: GET_USER, GetUsers: GET_USERS, GetTeam: GET_TEAM, GetProjects: GET_PROJECTS }[name]!;
    return { request: { query }, result: { data }, maxUsageCount: 10 };
  });
  const cache = new InMemoryCache({ addTypename: false });
  return ({ children }: { children: ReactNode }) => (
    <MockedProvider mocks={responses} cache={cache} addTypename={false} showWarnings={false}>
      {children}
    </MockedProvider>
  );
}

const users = [
  { id: 'u1', firstname: 'Ada', lastname: 'L', profileImg: 'a.png', email: 'a@x', isAuth: true },
  { id: 'u2', firstname: 'Bo', lastname: 'K', profileImg: 'b.png', email: 'b@x', isAuth: true },
];

describe('record access services', () => {
  afterEach(() => clearCookies());

  it('the current user is not asked for without a session cookie', async () => {
    clearCookies();
    const { result } = renderHook(() => useCurrentUser(), { wrapper: wrapper({}) });
    expect(result.current.loading).toBe(false);
    expect(result.current.user).toBeNull();
  });

  it('the current team lists every user of the team as invited', async () => {
    setSignedIn(true);
    const { result } = renderHook(() => useTeamCurrent(), {
      wrapper: wrapper({ GetTeam: { getTeam: { id: 't1', name: 'Team', invited: [] } }, GetUsers: { getUsers: users } }),
    });
    await waitFor(() => expect(result.current.team).not.toBeNull());
    await waitFor(() => expect(result.current.team?.invited?.map((u) => u.id)).toEqual(['u1', 'u2']));
    expect(result.current.users).toHaveLength(2);
  });

  it('spaces are the current user\'s, in sidebar order, with full member records', async () => {
    setSignedIn(true);
    const projects = [
      { id: 'p-later', name: 'Later', position: 300, isPersonal: false, users: [{ id: 'u1', isAuth: true }, { id: 'u2', isAuth: false }] },
      { id: 'p-other', name: 'Not mine', position: 100, isPersonal: false, users: [{ id: 'u2', isAuth: true }] },
      { id: 'p-me', name: 'Me', position: 0, isPersonal: true, users: [{ id: 'u1', isAuth: true }] },
      { id: 'p-first', name: 'First', position: 100, isPersonal: false, users: [{ id: 'u1', isAuth: true }] },
    ];
    const { result } = renderHook(() => useSpaceData({ projectId: 'p-later' }), {
      wrapper: wrapper({ GetProjects: { getProjects: projects }, GetUsers: { getUsers: users }, GetUser: { getUser: users[0] } }),
    });
    await waitFor(() => expect(result.current.spaces.map((s) => s.id)).toEqual(['p-first', 'p-later', 'p-me']));
    await waitFor(() => expect(result.current.space?.users?.[1]).toMatchObject({ id: 'u2', firstname: 'Bo', isAuth: false }));
    expect(result.current.personalSpace?.id).toBe('p-me');
    expect(result.current.resolveProject({ id: 'p-other' })).toMatchObject({ name: 'Not mine' });
    expect(result.current.resolveProject({ id: 'gone' })).toEqual({ id: 'gone' });
  });
});
