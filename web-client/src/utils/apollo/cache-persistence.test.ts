import { gql } from '@apollo/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CACHE_STORAGE_KEY,
  PERSIST_MAX_SIZE,
  SCHEMA_VERSION_KEY,
  createCacheWithPersistence,
} from './cache-persistence';

class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  writes = 0;
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(i: number) {
    return [...this.items.keys()][i] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.writes += 1;
    this.items.set(key, value);
  }
}

const USER = gql`
  query GetUser {
    getUser {
      id
      firstname
    }
  }
`;
const CALL = gql`
  query GetVideocall {
    getVideocall {
      id
      attendee {
        attendeeId
        joinToken
      }
      calendar {
        id
        access_token
      }
    }
  }
`;
const LOGIN = gql`
  mutation Login($email: String!, $password: String) {
    login(email: $email, password: $password) {
      token
    }
  }
`;
const VERIFY = gql`
  query VerifyAccount($email: String!, $token: String!) {
    verifyAccount(email: $email, token: $token) {
      token
    }
  }
`;

describe('cache persistence', () => {
  let storage: MemoryStorage;
  beforeEach(() => {
    vi.useFakeTimers();
    storage = new MemoryStorage();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const writeUser = (cache: Awaited<ReturnType<typeof createCacheWithPersistence>>, firstname = 'Ada') =>
    cache.writeQuery({ query: USER, data: { getUser: { __typename: 'User', id: 'u1', firstname } } });

  it('in a browser tab the cache stays in memory', async () => {
    const cache = await createCacheWithPersistence({ installed: false, storage });
    writeUser(cache);
    await vi.advanceTimersByTimeAsync(5000);
    expect(storage.writes).toBe(0);
  });

  it('an unknown schema version discards the stored copy and records version 5', async () => {
    storage.setItem(SCHEMA_VERSION_KEY, '4');
    storage.setItem(CACHE_STORAGE_KEY, JSON.stringify({ 'User:old': { __typename: 'User', id: 'old' } }));
    const cache = await createCacheWithPersistence({ installed: true, storage });
    await vi.advanceTimersByTimeAsync(10);
    expect(storage.getItem(SCHEMA_VERSION_KEY)).toBe('5');
    expect(storage.getItem(CACHE_STORAGE_KEY)).toBeNull();
    expect(cache.extract()['User:old']).toBeUndefined();
  });

  it('a stored copy of the current version is restored after the current task', async () => {
    storage.setItem(SCHEMA_VERSION_KEY, '5');
    storage.setItem(
      CACHE_STORAGE_KEY,
      JSON.stringify({ ROOT_QUERY: { __typename: 'Query', getUser: { __ref: 'User:u1' } }, 'User:u1': { __typename: 'User', id: 'u1', firstname: 'Ada' } }),
    );
    const cache = await createCacheWithPersistence({ installed: true, storage });
    expect(cache.readQuery({ query: USER })).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(cache.readQuery({ query: USER })).toEqual({ getUser: { __typename: 'User', id: 'u1', firstname: 'Ada' } });
  });

  it('saves a second after the last write', async () => {
    const cache = await createCacheWithPersistence({ installed: true, storage });
    writeUser(cache, 'A');
    await vi.advanceTimersByTimeAsync(600);
    writeUser(cache, 'B');
    await vi.advanceTimersByTimeAsync(999);
    expect(storage.getItem(CACHE_STORAGE_KEY)).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(JSON.parse(storage.getItem(CACHE_STORAGE_KEY)!)['User:u1'].firstname).toBe('B');
  });

  it('a snapshot above 5 MiB removes the stored copy and stops saving for the page', async () => {
    const cache = await createCacheWithPersistence({ installed: true, storage });
    writeUser(cache, 'small');
    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.getItem(CACHE_STORAGE_KEY)).not.toBeNull();
    writeUser(cache, 'x'.repeat(PERSIST_MAX_SIZE));
    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.getItem(CACHE_STORAGE_KEY)).toBeNull();
    writeUser(cache, 'small again');
    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.getItem(CACHE_STORAGE_KEY)).toBeNull();
  });

  it('keeps call join tokens, access tokens and sign-in answers out of the stored copy', async () => {
    const cache = await createCacheWithPersistence({ installed: true, storage });
    cache.writeQuery({
      query: CALL,
      data: {
        getVideocall: {
          __typename: 'Videocall',
          id: 'v1',
          attendee: { __typename: 'Attendee', attendeeId: 'a1', joinToken: 'JOIN-SECRET' },
          calendar: { __typename: 'Calendar', id: 'c1', access_token: 'OAUTH-SECRET' },
        },
      },
    });
    // Mutation answers land under the root mutation record, as the client writes them.
    cache.writeQuery({ id: 'ROOT_MUTATION', query: LOGIN, variables: { email: 'a@b.c', password: 'PASSWORD-SECRET' }, data: { login: { __typename: 'AuthPayload', token: 'SESSION-SECRET' } } });
    cache.writeQuery({ query: VERIFY, variables: { email: 'a@b.c', token: 'MAIL-SECRET' }, data: { verifyAccount: { __typename: 'AuthPayload', token: 'SESSION-SECRET-2' } } });
    await vi.advanceTimersByTimeAsync(1000);
    const stored = storage.getItem(CACHE_STORAGE_KEY)!;
    expect(stored).toContain('a1');
    for (const secret of ['JOIN-SECRET', 'OAUTH-SECRET', 'PASSWORD-SECRET', 'SESSION-SECRET', 'MAIL-SECRET']) {
      expect(stored).not.toContain(secret);
    }
    // The live cache still has what the current views need.
    expect(JSON.stringify(cache.extract())).toContain('JOIN-SECRET');
  });

  it('a storage that fails at start-up leaves a working in-memory cache', async () => {
    const broken = new MemoryStorage();
    broken.getItem = () => {
      throw new Error('denied');
    };
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const cache = await createCacheWithPersistence({ installed: true, storage: broken });
    writeUser(cache);
    expect(cache.readQuery({ query: USER })).not.toBeNull();
    expect(error).toHaveBeenCalledWith('Cache persistence failed, continuing without cache:', expect.any(Error));
    error.mockRestore();
  });
});
