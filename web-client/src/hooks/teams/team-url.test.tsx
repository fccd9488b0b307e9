import { InMemoryCache } from '@apollo/client';
import { MockedProvider, type MockedResponse } from '@apollo/client/testing';
import { act, cleanup, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { clearCookies, setSignedIn } from 'src/test-support';
import { GET_TEAM, GET_TEAMS, GET_USERS, UPDATE_TEAM } from 'src/js/queries';
import { ThemeProvider } from 'src/tessel';
import { initTranslations } from 'src/utils/startup/i18n';
import { teamUrlProblem } from './team-url';
import { useTeam } from './use-team';

beforeAll(() => {
  initTranslations('en');
});
afterEach(() => {
  cleanup();
  clearCookies();
});

describe('the custom address of a team', () => {
  it.each([
    ['acme', null],
    ['acme-labs-2', null],
    ['  Acme ', null],
    ['app', 'reserved'],
    ['APP', 'reserved'],
    ['www', 'reserved'],
    ['api', 'reserved'],
    ['staging', 'reserved'],
    ['', 'empty'],
    ['-acme', 'invalid'],
    ['acme-', 'invalid'],
    ['acme.evil.com', 'invalid'],
    ['a'.repeat(64), 'invalid'],
  ])('"%s" gives %s', (label, problem) => {
    expect(teamUrlProblem(label)).toBe(problem);
  });

  it('a reserved address is refused with a clear message and nothing is sent', async () => {
    setSignedIn(true);
    const sent: string[] = [];
    const team = { id: 't1', name: 'Acme', url: 'acme', logo: '', users: [{ id: 'u1' }], invited: [] };
    const mocks: MockedResponse[] = [
      { request: { query: GET_TEAM }, result: { data: { getTeam: team } }, maxUsageCount: 10 },
      { request: { query: GET_USERS }, result: { data: { getUsers: [] } }, maxUsageCount: 10 },
      { request: { query: GET_TEAMS }, result: { data: { getTeams: [team] } }, maxUsageCount: 10 },
      {
        request: { query: UPDATE_TEAM },
        variableMatcher: () => {
          sent.push('UpdateTeam');
          return true;
        },
        result: { data: { updateTeam: null } },
      },
    ];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <ThemeProvider>
        <MockedProvider mocks={mocks} cache={new InMemoryCache({ addTypename: false })} addTypename={false} showWarnings={false}>
          <MemoryRouter>{children}</MemoryRouter>
        </MockedProvider>
      </ThemeProvider>
    );
    const { result } = renderHook(() => useTeam(), { wrapper });
    await waitFor(() => expect(result.current.team?.id).toBe('t1'));
    let answer: unknown = 'unset';
    await act(async () => {
      answer = await result.current.handleSubmit('Acme', 'app');
    });
    expect(answer).toBeNull();
    expect(sent).toEqual([]);
    expect(screen.getByText('"app" is reserved. Choose another address for your team.')).toBeTruthy();
  });
});
