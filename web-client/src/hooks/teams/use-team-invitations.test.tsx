import { ApolloProvider } from '@apollo/client';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { ThemeProvider } from 'src/tessel/providers/ThemeProvider';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { graphQLError, recordingClient, type Responder, type SentOperation } from 'src/components/auth/auth-test-harness';
import { useTeam } from './use-team';
import { useTeamInvitations } from './use-team-invitations';

const page = vi.hoisted(() => ({ loaded: [] as string[] }));
vi.mock('src/hooks/users/page-load', () => ({ loadPage: (address: string) => page.loaded.push(address) }));

const team = (id: string, name: string, users: string[]) => ({
  __typename: 'Team',
  id,
  logo: null,
  url: 'app',
  name,
  storage: 0,
  ambientAnswers: false,
  brainMention: false,
  reportsAi: false,
  meetingAssistant: false,
  onboarding: null,
  users: users.map((id) => ({ __typename: 'User', id })),
  createdAt: '2026-01-01T00:00:00Z',
});

// The user u1: a member of "Own", invited to "Acme" (its members are not shown to them).
const own = team('t1', 'Own', ['u1', 'u2']);
const acme = team('t2', 'Acme', []);

function render(respondTo: Record<string, Responder>) {
  const respond: Responder = (operation: SentOperation) =>
    respondTo[operation.name]?.(operation) ?? graphQLError(`unexpected ${operation.name}`);
  const { client, sent } = recordingClient(respond);
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MemoryRouter>
      <ApolloProvider client={client}>
        <ThemeProvider>{children}</ThemeProvider>
      </ApolloProvider>
    </MemoryRouter>
  );
  const hook = renderHook(() => ({ invitations: useTeamInvitations(), teams: useTeam() }), { wrapper });
  return { ...hook, sent };
}

describe('useTeamInvitations', () => {
  beforeEach(() => {
    document.cookie = `user=${encodeURIComponent(JSON.stringify({ id: 'u1', teamId: 't1' }))}`;
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    page.loaded = [];
    document.cookie = 'user=; max-age=0';
    vi.restoreAllMocks();
  });

  const base: Record<string, Responder> = {
    GetTeams: () => ({ data: { getTeams: [own, acme] } }),
    GetUser: () => graphQLError('not needed'),
    GetTeam: () => ({ data: { getTeam: own } }),
    GetUsers: () => ({ data: { getUsers: [] } }),
  };

  it('lists only the teams the user has not joined, and offers only joined ones to switch to', async () => {
    const { result } = render(base);
    await waitFor(() => expect(result.current.invitations.invitations.map((t) => t.name)).toEqual(['Acme']));
    expect(result.current.teams.teams.map((t) => t.name)).toEqual(['Own']);
  });

  it('accepting asks the server to move the session, then loads the page in that team', async () => {
    const { result, sent } = render({
      ...base,
      UpdateTeam: () => ({ data: { updateTeam: { ...acme, url: 'acme', users: [{ __typename: 'User', id: 'u1' }] } } }),
    });
    await waitFor(() => expect(result.current.invitations.invitations).toHaveLength(1));
    await act(async () => {
      expect(await result.current.invitations.accept(result.current.invitations.invitations[0])).toBe(true);
    });
    expect(sent.find((s) => s.name === 'UpdateTeam')?.variables).toEqual({ team: 't2', user: 'u1', type: 'accept' });
    expect(page.loaded).toHaveLength(1);
  });

  it('a refused acceptance keeps the invitation and the page', async () => {
    const { result } = render({ ...base, UpdateTeam: () => graphQLError('Not allowed') });
    await waitFor(() => expect(result.current.invitations.invitations).toHaveLength(1));
    await act(async () => {
      expect(await result.current.invitations.accept(result.current.invitations.invitations[0])).toBe(false);
    });
    expect(page.loaded).toEqual([]);
    expect(result.current.invitations.invitations.map((t) => t.name)).toEqual(['Acme']);
  });

  it('declining leaves the team and drops the invitation from the list', async () => {
    const { result, sent } = render({ ...base, LeaveTeam: () => ({ data: { leaveTeam: { ...acme, users: [] } } }) });
    await waitFor(() => expect(result.current.invitations.invitations).toHaveLength(1));
    await act(async () => {
      expect(await result.current.invitations.decline(result.current.invitations.invitations[0])).toBe(true);
    });
    expect(sent.find((s) => s.name === 'LeaveTeam')?.variables).toEqual({ team: 't2' });
    await waitFor(() => expect(result.current.invitations.invitations).toEqual([]));
    expect(result.current.teams.teams.map((t) => t.name)).toEqual(['Own']);
    expect(page.loaded).toEqual([]);
  });
});
