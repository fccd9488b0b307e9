import type { InMemoryCache } from '@apollo/client';
import { CachePersistor, type PersistentStorage } from 'apollo3-cache-persist';
import { isPWA } from 'src/utils/helpers/platform';
import { createCache } from './create-cache';
import { stripSecrets } from './persisted-secrets';

export const CACHE_STORAGE_KEY = 'apollo-cache-persist';
export const SCHEMA_VERSION_KEY = 'apollo-schema-version';
/** Raise it whenever the cache's shape changes: every stored copy is then discarded once. */
export const SCHEMA_VERSION = '5';
export const PERSIST_DEBOUNCE_MS = 1000;
/** Characters of serialized cache; above it the copy is removed and saving stops for the page. */
export const PERSIST_MAX_SIZE = 5 * 1024 * 1024;

/**
 * Local storage that never throws into the save timer: a full or unavailable storage drops the
 * stored copy (a half-current copy would restore wrong data) instead of raising on every save.
 */
class ForgivingStorage implements PersistentStorage<string> {
  constructor(private readonly storage: Storage) {}
  getItem(key: string): string | null {
    return this.storage.getItem(key);
  }
  setItem(key: string, value: string): void {
    try {
      this.storage.setItem(key, value);
    } catch (error) {
      console.warn('Cache save failed:', error);
      this.removeItem(key);
    }
  }
  removeItem(key: string): void {
    try {
      this.storage.removeItem(key);
    } catch {
      // Nothing stored, nothing to remove.
    }
  }
}

export interface PersistenceOptions {
  installed?: boolean;
  storage?: Storage;
}

/**
 * The cache, restored from and saved to local storage when the client runs as an installed
 * application; in a browser tab it lives in memory only.
 */
export async function createCacheWithPersistence(options: PersistenceOptions = {}): Promise<InMemoryCache> {
  const cache = createCache();
  try {
    const installed = options.installed ?? isPWA();
    if (!installed) return cache;
    const storage = options.storage ?? window.localStorage;
    const persistor = new CachePersistor({
      cache,
      storage: new ForgivingStorage(storage),
      key: CACHE_STORAGE_KEY,
      debounce: PERSIST_DEBOUNCE_MS,
      maxSize: PERSIST_MAX_SIZE,
      persistenceMapper: async (data) => stripSecrets(data as string),
    });
    if (storage.getItem(SCHEMA_VERSION_KEY) === SCHEMA_VERSION) {
      // The client is usable at once; the stored records arrive after the current task.
      setTimeout(() => {
        persistor.restore().catch((error: unknown) => console.warn('Cache restore failed:', error));
      }, 0);
    } else {
      await persistor.purge();
      storage.setItem(SCHEMA_VERSION_KEY, SCHEMA_VERSION);
    }
    return cache;
  } catch (error) {
    console.error('Cache persistence failed, continuing without cache:', error);
    return createCache();
  }
}
