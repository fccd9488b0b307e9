import type { ApolloClient } from '@apollo/client';
import { reportAuthEvent } from 'src/hooks/users/auth-analytics';
import { loadPage } from 'src/hooks/users/page-load';
import { LOGOUT } from 'src/js/queries';
import { CACHE_STORAGE_KEY } from 'src/utils/apollo/cache-persistence';
import { isDevelopmentHost } from 'src/utils/helpers/team-address';

const env = import.meta.env as Record<string, string | undefined>;
/** The product's public website, where a signed-out user lands outside development. */
export const PUBLIC_WEBSITE = (env.QV_PUBLIC_WEBSITE_URL ?? '').trim() || 'https://quorvane.app';

export interface LogoutEnvironment {
  storage?: Pick<Storage, 'removeItem'> | null;
  /** The service worker's caches (Cache Storage), when the browser has them. */
  caches?: Pick<CacheStorage, 'keys' | 'delete'> | null;
  leave?: (address: string) => void;
  hostname?: string;
}

function defaultStorage(): Pick<Storage, 'removeItem'> | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/**
 * Signs out. The session ends on the server first: only once `Logout` has succeeded are the
 * records of this user wiped (memory, the persisted copy, the service worker's caches) and the
 * page left. A failure leaves everything as it was and resolves false, so the caller can say so;
 * the user is still signed in and must not be shown otherwise.
 */
export async function logoutAndLeave(client: ApolloClient<unknown>, environment: LogoutEnvironment = {}): Promise<boolean> {
  const storage = environment.storage === undefined ? defaultStorage() : environment.storage;
  const cacheStorage = environment.caches === undefined ? (typeof caches === 'undefined' ? null : caches) : environment.caches;
  const leave = environment.leave ?? loadPage;
  const hostname = environment.hostname ?? window.location.hostname;

  try {
    const result = await client.mutate<{ logout: boolean | null }>({
      mutation: LOGOUT,
      fetchPolicy: 'no-cache',
      errorPolicy: 'all',
      context: { silentError: true },
    });
    if (result.errors?.length || result.data?.logout === false || !result.data) return false;
  } catch (error) {
    console.error('Logout failed:', error);
    return false;
  }

  reportAuthEvent('auth_logout');
  try {
    await client.clearStore();
  } catch (error) {
    console.warn('Record cache not cleared:', error);
  }
  try {
    storage?.removeItem(CACHE_STORAGE_KEY);
  } catch {
    // blocked storage holds nothing of ours
  }
  try {
    if (cacheStorage) {
      const names = await cacheStorage.keys();
      await Promise.all(names.map((name) => cacheStorage.delete(name)));
    }
  } catch (error) {
    console.warn('Service worker caches not cleared:', error);
  }
  leave(isDevelopmentHost(hostname) ? `${window.location.origin}/signin` : PUBLIC_WEBSITE);
  return true;
}
