import { isReference, type ApolloClient, type Reference } from '@apollo/client';
import { GET_WALL } from 'src/js/queries';
import {
  cacheKey,
  cacheOf,
  cachedRecords,
  idOf,
  isRecord,
  readStoredRecord,
  type AnyCache,
  type CacheSource,
  type CachedRecords,
  type Rec,
} from './cache-access';

/**
 * Lookups that read the cache (optimistic layer included) and give records with their
 * references expanded, or null. They never throw.
 */

/** Type names tried in order for an id of unknown kind: chat ids can be any of these. */
const CHAT_TYPENAMES = ['Task', 'Privat', 'Project', 'Meetingroom', 'ConversationAi', 'Message'] as const;
const EXPANDED_LISTS = new Set(['users', 'files', 'tags', 'subtasks', 'messages', 'followers', 'trackingTimes']);
const EXPANDED_SINGLES = new Set([
  'project',
  'sprint',
  'stateProject',
  'parentTask',
  'folder',
  'author',
  'state',
  'wall',
  'length',
  'user',
]);
const TRACKING_USER_FIELDS = ['__typename', 'id', 'firstname', 'lastname', 'profileImg'] as const;

interface Found {
  key: string;
  record: Rec;
}

function locate(cache: AnyCache, id: string, typename?: string): Found | null {
  const tried = new Set<string>();
  const attempt = (key: string | undefined): Found | null => {
    if (!key || tried.has(key)) return null;
    tried.add(key);
    const record = readStoredRecord(cache, key);
    return record ? { key, record } : null;
  };
  if (typename) {
    const found = attempt(cache.identify({ __typename: typename, id })) ?? attempt(cacheKey(typename, id));
    if (found) return found;
  } else {
    for (const name of CHAT_TYPENAMES) {
      const found = attempt(cacheKey(name, id));
      if (found) return found;
    }
  }
  // Linear in the number of cached records: the last resort.
  let found: Found | null = null;
  cachedRecords(cache).forEach((key, record) => {
    if (found || (typename && !key.includes(typename))) return;
    if (record.id === id) found = { key, record: readStoredRecord(cache, key) ?? record };
  });
  return found;
}

type Resolve = (ref: Reference) => Found | null;

function expandValue(value: unknown, field: string, path: Set<string>, resolve: Resolve, owner: Rec): unknown {
  if (isReference(value)) {
    if (path.has(value.__ref)) return value;
    const target = resolve(value);
    if (!target) return value;
    return expandRecord(target, path, resolve);
  }
  if (isRecord(value)) {
    const expanded = expandFields(value, path, resolve);
    return owner.__typename === 'TrackingTime' && field === 'user' ? pickTrackingUser(expanded) : expanded;
  }
  return value;
}

function pickTrackingUser(user: Rec): Rec {
  const picked: Rec = {};
  for (const key of TRACKING_USER_FIELDS) if (user[key] !== undefined) picked[key] = user[key];
  return picked;
}

function expandFields(record: Rec, path: Set<string>, resolve: Resolve): Rec {
  const out: Rec = { ...record };
  for (const field of Object.keys(record)) {
    const value = record[field];
    if (EXPANDED_LISTS.has(field) && Array.isArray(value)) {
      const items: unknown[] = [];
      for (const item of value) {
        if (isReference(item) && !path.has(item.__ref)) {
          const target = resolve(item);
          // An element whose record is gone expands to nothing and is dropped.
          if (target) items.push(expandRecord(target, path, resolve));
        } else {
          items.push(expandValue(item, field, path, resolve, record));
        }
      }
      out[field] = items;
    } else if (EXPANDED_SINGLES.has(field)) {
      out[field] = expandValue(value, field, path, resolve, record);
    }
  }
  return out;
}

function expandRecord(found: Found, path: Set<string>, resolve: Resolve): Rec {
  path.add(found.key);
  try {
    const expanded = expandFields(found.record, path, resolve);
    return found.record.__typename === 'TrackingTime' && isRecord(expanded.user)
      ? { ...expanded, user: pickTrackingUser(expanded.user) }
      : expanded;
  } finally {
    path.delete(found.key);
  }
}

function expanded(cache: AnyCache, found: Found): Rec {
  const resolve: Resolve = (ref) => {
    const record = readStoredRecord(cache, ref.__ref);
    return record ? { key: ref.__ref, record } : null;
  };
  return expandRecord(found, new Set(), resolve);
}

/**
 * A record by id: under its type's key when the type is given, else under the chat type names
 * in turn, else by a scan of the cache. References in the fields views read through are
 * replaced by their records, expanded the same way; a record already being expanded on the
 * current path stays a reference.
 */
export function findItemInCache<T = Rec>(source: CacheSource, id: string | null | undefined, typename?: string): T | null {
  try {
    if (!id) return null;
    const cache = cacheOf(source);
    const found = locate(cache, String(id), typename);
    return found ? (expanded(cache, found) as T) : null;
  } catch {
    return null;
  }
}

export const findIdInCache = <T = Rec>(source: CacheSource, id: string | null | undefined): T | null =>
  findItemInCache<T>(source, id);

const byType =
  (typename: string) =>
  <T = Rec>(source: CacheSource, id: string | null | undefined): T | null =>
    findItemInCache<T>(source, id, typename);

export const findUserInCache = byType('User');
export const findProjectInCache = byType('Project');
export const findTaskInCache = byType('Task');
export const findFileInCache = byType('File');
export const findDocInCache = byType('Wall');
export const findStateProjectInCache = byType('StateProject');
export const findTagInCache = byType('Tag');
export const findFolderInCache = byType('Folder');
export const findEventInCache = byType('Event');
export const findVideocallInCache = byType('Videocall');

/** A tag only when it is a list. */
export function findSprintInCache<T = Rec>(source: CacheSource, id: string | null | undefined): T | null {
  const tag = findItemInCache<Rec>(source, id, 'Tag');
  return tag?.isSprint ? (tag as T) : null;
}

const TASK_PREFIX = 'Task:';

function parentOf(record: Rec, all: CachedRecords): string | undefined {
  const parent = record.parentTask;
  if (isReference(parent)) {
    const key = parent.__ref;
    return key.startsWith(TASK_PREFIX) ? key.slice(TASK_PREFIX.length) : (all.get(key)?.id ?? idOf(parent));
  }
  return idOf(parent);
}

/** Visits every cached task that is not soft-deleted (those are hidden from every list). */
function forEachLiveTask(all: CachedRecords, visit: (key: string, record: Rec) => void): void {
  all.forEach((key, record) => {
    if (key.startsWith(TASK_PREFIX) && !record.deletedAt) visit(key, record);
  });
}

/** The cached subtasks of a task, expanded. */
export function findSubtasksInCache<T = Rec>(source: CacheSource, parentId: string | null | undefined): T[] {
  try {
    if (!parentId) return [];
    const cache = cacheOf(source);
    const all = cachedRecords(cache);
    const subtasks: T[] = [];
    forEachLiveTask(all, (key, record) => {
      if (parentOf(record, all) === parentId) subtasks.push(expanded(cache, { key, record }) as T);
    });
    return subtasks;
  } catch {
    return [];
  }
}

/** Number of cached subtasks per parent id, from one scan of the cache. */
export function buildSubtaskCountMap(source: CacheSource): Record<string, number> {
  const counts: Record<string, number> = {};
  try {
    const all = cachedRecords(cacheOf(source));
    forEachLiveTask(all, (_key, record) => {
      const parent = parentOf(record, all);
      if (parent) counts[parent] = (counts[parent] ?? 0) + 1;
    });
  } catch {
    // An unreadable cache counts no subtasks.
  }
  return counts;
}

/**
 * A document from the cache, or (with `onlyCache` false) from the server when the cache lacks
 * it; null on any failure.
 */
export async function findDocInCacheOrNot<T = Rec>(
  client: ApolloClient<unknown>,
  id: string | null | undefined,
  onlyCache = true,
): Promise<T | null> {
  const cached = findDocInCache<T>(client, id);
  if (cached || onlyCache || !id) return cached;
  try {
    const { data } = await client.query<{ getWall: T | null }>({ query: GET_WALL, variables: { id }, fetchPolicy: 'network-only' });
    return data?.getWall ?? null;
  } catch (error) {
    console.error('Error fetching document:', error);
    return null;
  }
}
