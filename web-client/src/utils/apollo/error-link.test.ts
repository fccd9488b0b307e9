import { ApolloLink, Observable, execute, gql, type FetchResult } from '@apollo/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createErrorLink } from './error-link';

type Answer = { errors?: Array<{ message: string; path?: string[]; extensions?: Record<string, unknown> }>; networkError?: string } | 'ok';

interface Case {
  name: string;
  path?: string;
  answers: Answer[];
  context?: Record<string, unknown>;
  refreshFails?: string;
  expectCalls: number;
  expectRefreshes: number;
  expectNavigations: string[];
  expectToasts: string[];
  expectOutcome: 'data' | 'graphql-error' | 'network-error';
}

const err = (message: string, field = 'getTeam'): Answer => ({ errors: [{ message, path: [field] }] });

const cases: Case[] = [
  {
    name: 'an expired session is refreshed and the operation sent again',
    answers: [err('Token expired or invalid'), 'ok'],
    expectCalls: 2, expectRefreshes: 1, expectNavigations: [], expectToasts: [], expectOutcome: 'data',
  },
  {
    name: 'a second expiry after the refresh reaches the caller without a third attempt',
    answers: [err('jwt expired'), err('jwt expired'), 'ok'],
    expectCalls: 2, expectRefreshes: 1, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'lower-case expiry wording counts as a session message',
    answers: [err('Your TOKEN EXPIRED yesterday'), 'ok'],
    expectCalls: 2, expectRefreshes: 1, expectNavigations: [], expectToasts: [], expectOutcome: 'data',
  },
  {
    name: 'a refresh refused as invalid sends the user to sign-in',
    answers: [err('token has expired'), 'ok'],
    refreshFails: 'Invalid refresh token',
    expectCalls: 1, expectRefreshes: 1, expectNavigations: ['/signin'], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'another refresh failure does not navigate',
    answers: [err('token has expired'), 'ok'],
    refreshFails: 'Failed to fetch',
    expectCalls: 1, expectRefreshes: 1, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'a missing session sends the user to sign-in',
    answers: [err('No access token')],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: ['/signin'], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'a missing session on a meeting-room page is silent',
    path: '/meetingroom/abc',
    answers: [err('No access token')],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'an expired session on a meeting-room page is not refreshed',
    path: '/meetingroom/abc',
    answers: [err('Token expired or invalid')],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'a getMessages failure is retried once, and a second failure arrives without a toast',
    answers: [err('boom', 'getMessages'), err('boom', 'getMessages')],
    expectCalls: 2, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'a lastViewed failure is retried once and may then succeed',
    answers: [err('busy', 'lastViewed'), 'ok'],
    expectCalls: 2, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'data',
  },
  {
    name: 'getTask "Wrong Task" is transient',
    answers: [err('Wrong Task', 'getTask'), 'ok'],
    expectCalls: 2, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'data',
  },
  {
    name: 'getTask with another message is shown',
    answers: [err('Not allowed', 'getTask')],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: ['Not allowed'], expectOutcome: 'graphql-error',
  },
  {
    name: 'a deleted document is left to the documents view',
    answers: [err('Cannot return null for non-nullable field Query.getWall', 'getWall')],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'an ordinary error is shown as a toast',
    answers: [{ errors: [{ message: 'Space not found', path: ['getProjects'] }, { message: 'Second', path: ['getTeam'] }] }],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: ['Space not found', 'Second'], expectOutcome: 'graphql-error',
  },
  {
    name: 'a feature the server has not built yet shows no toast; other errors still do',
    answers: [
      {
        errors: [
          { message: 'Not available yet', path: ['getEvents'], extensions: { code: 'NOT_IMPLEMENTED' } },
          { message: 'Space not found', path: ['getProject'] },
        ],
      },
    ],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: ['Space not found'], expectOutcome: 'graphql-error',
  },
  {
    name: 'silentError operations never show a toast',
    answers: [err('Autosave failed', 'ediWall')],
    context: { silentError: true },
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'graphql-error',
  },
  {
    name: 'a network error with an expired session is refreshed and retried',
    answers: [{ networkError: 'jwt expired' }, 'ok'],
    expectCalls: 2, expectRefreshes: 1, expectNavigations: [], expectToasts: [], expectOutcome: 'data',
  },
  {
    name: 'a network error without a session sends the user to sign-in',
    answers: [{ networkError: 'No access token' }],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: ['/signin'], expectToasts: [], expectOutcome: 'network-error',
  },
  {
    name: 'network errors on meeting-room pages are ignored',
    path: '/meetingroom/x',
    answers: [{ networkError: 'No access token' }],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'network-error',
  },
  {
    name: 'other network errors are neither retried nor shown',
    answers: [{ networkError: 'Failed to fetch' }],
    expectCalls: 1, expectRefreshes: 0, expectNavigations: [], expectToasts: [], expectOutcome: 'network-error',
  },
];

const QUERY = gql`
  query GetTeam {
    getTeam {
      id
    }
  }
`;

describe('error handling of the transport chain', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each(cases)('$name', async (c) => {
    let calls = 0;
    const terminal = new ApolloLink(
      () =>
        new Observable<FetchResult>((observer) => {
          const answer = c.answers[Math.min(calls, c.answers.length - 1)];
          calls += 1;
          if (answer === 'ok') {
            observer.next({ data: { getTeam: { id: '1' } } });
            observer.complete();
          } else if (answer.networkError) {
            observer.error(new Error(answer.networkError));
          } else {
            observer.next({ errors: answer.errors as FetchResult['errors'] });
            observer.complete();
          }
        }),
    );
    const navigations: string[] = [];
    const toasts: string[] = [];
    const refresh = vi.fn(() => (c.refreshFails ? Promise.reject(new Error(c.refreshFails)) : Promise.resolve()));
    const link = ApolloLink.from([
      createErrorLink({
        refreshToken: refresh,
        navigate: (p) => navigations.push(p),
        toast: (m) => toasts.push(m),
        currentPath: () => c.path ?? '/0123456789abcdef01234567/tasks',
      }),
      terminal,
    ]);

    const outcome = new Promise<'data' | 'graphql-error' | 'network-error'>((resolve) => {
      const results: FetchResult[] = [];
      execute(link, { query: QUERY, context: c.context }).subscribe({
        next: (r) => results.push(r),
        error: () => resolve('network-error'),
        complete: () => resolve(results.at(-1)?.errors?.length ? 'graphql-error' : 'data'),
      });
    });
    await vi.advanceTimersByTimeAsync(499);
    const transientRetryEarly = calls;
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe(c.expectOutcome);
    expect(calls).toBe(c.expectCalls);
    expect(refresh).toHaveBeenCalledTimes(c.expectRefreshes);
    expect(navigations).toEqual(c.expectNavigations);
    expect(toasts).toEqual(c.expectToasts);
    // A transient retry waits 500 ms; a refresh retry does not wait.
    if (c.expectCalls === 2 && c.expectRefreshes === 0) expect(transientRetryEarly).toBe(1);
  });
});
