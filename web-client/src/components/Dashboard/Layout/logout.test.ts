import { ApolloClient, ApolloLink, Observable, type FetchResult } from '@apollo/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GET_PROJECTS } from 'src/js/queries';
import { CACHE_STORAGE_KEY } from 'src/utils/apollo/cache-persistence';
import { createCache } from 'src/utils/apollo/create-cache';
import { logoutAndLeave } from './logout';

// Each step of the sign-out writes what it saw into `events`, so the order is checked, not assumed.
function harness(answer: () => FetchResult | Error) {
  const events: string[] = [];
  const link = new ApolloLink(
    (operation) =>
      new Observable<FetchResult>((observer) => {
        events.push(`sent ${operation.operationName} (stored copy ${window.localStorage.getItem(CACHE_STORAGE_KEY) ? 'present' : 'gone'})`);
        setTimeout(() => {
          const result = answer();
          events.push(`answered ${operation.operationName}`);
          if (result instanceof Error) observer.error(result);
          else {
            observer.next(result);
            observer.complete();
          }
        }, 5);
      }),
  );
  const client = new ApolloClient({ link, cache: createCache() });
  client.writeQuery({ query: GET_PROJECTS, data: { getProjects: [] } });
  window.localStorage.setItem(CACHE_STORAGE_KEY, '{"ROOT_QUERY":{}}');
  const caches = {
    keys: vi.fn(async () => {
      events.push('listed caches');
      return ['workbox-precache', 'images'];
    }),
    delete: vi.fn(async (name: string) => {
      events.push(`deleted cache ${name}`);
      return true;
    }),
  };
  const leave = vi.fn((address: string) => events.push(`left for ${address}`));
  return { client, events, caches, leave };
}

describe('logoutAndLeave', () => {
  afterEach(() => window.localStorage.clear());

  it('ends the session on the server before wiping anything, then leaves', async () => {
    const { client, events, caches, leave } = harness(() => ({ data: { logout: true } }));
    expect(await logoutAndLeave(client, { caches, leave, hostname: 'localhost' })).toBe(true);
    expect(events).toEqual([
      'sent Logout (stored copy present)',
      'answered Logout',
      'listed caches',
      'deleted cache workbox-precache',
      'deleted cache images',
      'left for http://localhost:3000/signin',
    ]);
    expect(window.localStorage.getItem(CACHE_STORAGE_KEY)).toBeNull();
    expect(client.cache.extract()).toEqual({});
  });

  it.each([
    ['unreachable', () => new Error('offline')],
    ['refusing', () => ({ data: null, errors: [{ message: 'nope' } as never] })],
    ['answering false', () => ({ data: { logout: false } })],
  ])('with the server %s nothing is wiped, the page stays and the failure is reported', async (_, answer) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { client, events, caches, leave } = harness(answer);
    expect(await logoutAndLeave(client, { caches, leave, hostname: 'localhost' })).toBe(false);
    expect(events).toEqual(['sent Logout (stored copy present)', 'answered Logout']);
    expect(leave).not.toHaveBeenCalled();
    expect(window.localStorage.getItem(CACHE_STORAGE_KEY)).not.toBeNull();
    expect(client.readQuery({ query: GET_PROJECTS })).toEqual({ getProjects: [] });
  });

  it('outside development the public website is where the user lands', async () => {
    const { client, caches, leave } = harness(() => ({ data: { logout: true } }));
    await logoutAndLeave(client, { caches, leave, hostname: 'acme.quorvane.app' });
    expect(leave).toHaveBeenCalledWith('https://quorvane.app');
  });
});
