import { isReference, type ApolloCache, type Reference, type StoreObject } from '@apollo/client';
import type { ModifierDetails } from '@apollo/client/cache/core/types/common';

/**
 * The small layer every cache helper works through: the four primitives of the record cache
 * (identify, modify, make a reference, evict and sweep) plus readings of list variants. Plain
 * data in, plain data out; nothing here throws on odd input.
 */

// Helpers accept whatever records callers hold: server answers, subscription payloads,
// optimistic records or hand-built partial objects.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Rec = Record<string, any>;

export type AnyCache = ApolloCache<unknown>;

/** Helpers take the client or its cache. */
export type CacheSource = AnyCache | { cache: AnyCache };

export type ReadField = ModifierDetails['readField'];
export type ToReference = ModifierDetails['toReference'];

export function cacheOf(source: CacheSource): AnyCache {
  const maybeClient = source as { cache?: AnyCache };
  return maybeClient.cache && typeof maybeClient.cache.modify === 'function' ? maybeClient.cache : (source as AnyCache);
}

export function isRecord(value: unknown): value is Rec {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A record passed to a helper is a deletion when `deletedAt` is set or the client flag `delete` is true. */
export function isDeletion(record: Rec | null | undefined): boolean {
  return Boolean(record && (record.deletedAt || record.delete === true));
}

export function cacheKey(typename: string, id: string): string {
  return `${typename}:${id}`;
}

export function refTo(typename: string, id: string): Reference {
  return { __ref: cacheKey(typename, id) };
}

/** The id carried by an id string, a record, or a reference (read through the cache). */
export function idOf(value: unknown, readField?: ReadField): string | undefined {
  if (typeof value === 'string') return value || undefined;
  if (isReference(value)) {
    const read = readField?.<string>('id', value);
    if (read !== undefined && read !== null) return String(read);
    const colon = value.__ref.indexOf(':');
    return colon >= 0 ? value.__ref.slice(colon + 1) : undefined;
  }
  if (isRecord(value) && value.id !== undefined && value.id !== null && value.id !== '') return String(value.id);
  return undefined;
}

// Store names repeat on every call, so their parsed arguments are kept. The bound only matters
// for pages that cache thousands of argument combinations.
const MAX_PARSED_NAMES = 5000;
const parsedArgs = new Map<string, Readonly<Rec>>();
const NO_ARGS: Readonly<Rec> = Object.freeze({});

/**
 * The identifying arguments of one cached list variant, from its store name: `field({...})`
 * for fields without declared key arguments, `field:{...}` for those with them. A name that
 * does not parse gives no arguments.
 */
export function variantArgs(storeFieldName: string, fieldName: string): Readonly<Rec> {
  const known = parsedArgs.get(storeFieldName);
  if (known) return known;
  let args: Readonly<Rec> = NO_ARGS;
  const rest = storeFieldName.startsWith(fieldName) ? storeFieldName.slice(fieldName.length) : '';
  let json: string | undefined;
  if (rest.startsWith(':')) json = rest.slice(1);
  else if (rest.startsWith('(') && rest.endsWith(')')) json = rest.slice(1, -1);
  if (json) {
    try {
      const parsed: unknown = JSON.parse(json);
      if (isRecord(parsed)) args = Object.freeze(parsed);
    } catch {
      args = NO_ARGS;
    }
  }
  if (parsedArgs.size >= MAX_PARSED_NAMES) parsedArgs.clear();
  parsedArgs.set(storeFieldName, args);
  return args;
}

export function hasArg(args: Readonly<Rec>, name: string): boolean {
  return Object.prototype.hasOwnProperty.call(args, name);
}

/** Given value of an argument: present, not null, not empty text. */
export function argValue(args: Readonly<Rec>, name: string): unknown {
  const value = args[name];
  return value === null || value === undefined || value === '' ? undefined : value;
}

/** Type names of the records that nested fields point at, for records passed without them. */
const FIELD_TYPENAMES: Readonly<Record<string, string>> = {
  project: 'Project',
  sprint: 'Tag',
  tags: 'Tag',
  users: 'User',
  followers: 'User',
  author: 'User',
  user: 'User',
  stateProject: 'StateProject',
  parentTask: 'Task',
  subtasks: 'Task',
  task: 'Task',
  files: 'File',
  file: 'File',
  folder: 'Folder',
  upfolder: 'Folder',
  privat: 'Privat',
  meetingroom: 'Meetingroom',
  message: 'Message',
  parent: 'Message',
  replies: 'Message',
  reactions: 'Reaction',
  entities: 'Entity',
  trackingTimes: 'TrackingTime',
  meet: 'Meetingroom',
  usersInvited: 'User',
  usersAccepted: 'User',
  usersRejected: 'User',
};

function typenameFor(value: Rec, fieldName: string | undefined): string | undefined {
  if (typeof value.__typename === 'string') return value.__typename;
  return fieldName ? FIELD_TYPENAMES[fieldName] : undefined;
}

/**
 * The stored form of a value: nested records with a type name (given or known from the field)
 * and an id become references to records merged into the store, at every depth; everything
 * else is kept as it comes.
 */
export function toStored(value: unknown, toReference: ToReference, fieldName?: string): unknown {
  if (Array.isArray(value)) return value.map((item) => toStored(item, toReference, fieldName));
  if (!isRecord(value) || isReference(value)) return value;
  const typename = typenameFor(value, fieldName);
  const converted: Rec = {};
  for (const [key, inner] of Object.entries(value)) {
    if (inner !== undefined) converted[key] = toStored(inner, toReference, key);
  }
  if (typename && converted.id !== undefined && converted.id !== null) {
    converted.__typename = typename;
    return toReference(converted as StoreObject, true) ?? converted;
  }
  return converted;
}

export interface WriteResult {
  /** The record was in the cache. */
  found: boolean;
  /** Its fields before the write, as stored (references unexpanded). */
  stored: Rec;
  /** Stores a record with its nested records as references; for use while the write runs. */
  toReference?: ToReference;
  readField?: ReadField;
}

export interface WriteOptions {
  /** Nested records become references (task, space and document helpers); else values go as they come. */
  asReferences?: boolean;
  /** Fields never overwritten. */
  skip?: ReadonlySet<string>;
}

const ALWAYS_SKIPPED = new Set(['__typename', 'id']);

/**
 * Overwrites each field the input carries (explicit nulls included) that the stored record
 * already has, in one pass, and reports what was stored before. Fields the stored record lacks
 * are not added here: they arrive with the record itself.
 */
export function writeCarriedFields(cache: AnyCache, id: string, input: Rec, options: WriteOptions = {}): WriteResult {
  const result: WriteResult = { found: false, stored: {} };
  cache.modify({
    id,
    fields(value, details) {
      result.found = true;
      result.toReference ??= details.toReference;
      result.readField ??= details.readField;
      const { fieldName, storeFieldName } = details;
      result.stored[fieldName] = value;
      if (ALWAYS_SKIPPED.has(fieldName) || options.skip?.has(fieldName)) return value;
      // A field stored with arguments is not the plain field the input names.
      if (storeFieldName !== fieldName) return value;
      if (!Object.prototype.hasOwnProperty.call(input, fieldName)) return value;
      const incoming = input[fieldName];
      if (incoming === undefined) return value;
      return options.asReferences ? toStored(incoming, details.toReference, fieldName) : incoming;
    },
  });
  return result;
}

/**
 * Every field of a cached record, read without expanding references, including the optimistic
 * layer; null when the record is not cached.
 */
export function readStoredRecord(cache: AnyCache, id: string, optimistic = true): Rec | null {
  let record: Rec | null = null;
  cache.modify({
    id,
    optimistic,
    broadcast: false,
    fields(value, { storeFieldName }) {
      record ??= {};
      record[storeFieldName] = value;
      return value;
    },
  });
  return record;
}

/** Position of an entry for the record in a cached list: by reference, else by `id`. */
export function indexInList(list: readonly unknown[], ref: Reference, id: string, readField: ReadField): number {
  for (let i = 0; i < list.length; i += 1) {
    const item = list[i];
    if (isReference(item)) {
      if (item.__ref === ref.__ref) return i;
    } else if (isRecord(item) && idOf(item, readField) === id) {
      return i;
    }
  }
  return -1;
}

export type Placement = 'first' | 'last';

// Cached lists are never changed in place (a change stores a new array), so the entries of a
// list can be indexed once per array: asking every variant whether it holds a record then costs
// a lookup instead of a scan, which matters when a call visits dozens of 500-entry lists.
const listIndexes = new WeakMap<readonly unknown[], Set<string>>();

function entryKeys(list: readonly unknown[], readField: ReadField): Set<string> {
  let keys = listIndexes.get(list);
  if (keys) return keys;
  keys = new Set<string>();
  for (const item of list) {
    if (isReference(item)) keys.add(item.__ref);
    else if (isRecord(item)) {
      const id = idOf(item, readField);
      if (id !== undefined) keys.add(`#${id}`);
    }
  }
  listIndexes.set(list, keys);
  return keys;
}

/** Whether a cached list holds an entry for the record, by reference or by `id`. */
export function listHolds(list: readonly unknown[], ref: Reference, id: string, readField: ReadField): boolean {
  const keys = entryKeys(list, readField);
  return keys.has(ref.__ref) || keys.has(`#${id}`);
}

/**
 * Visits every cached variant of a list field. `decide` receives the variant's arguments and
 * says whether the record belongs there (undefined: leave the variant alone). A record that no
 * longer belongs loses its first entry; one that belongs and is absent is inserted at
 * `placement`; one already present stays where it is (views sort).
 */
export function reconcileListVariants(
  cache: AnyCache,
  fieldName: string,
  ref: Reference,
  id: string,
  placement: Placement,
  decide: (args: Readonly<Rec>) => boolean | undefined,
  ensureStored?: (toReference: ToReference) => void,
): void {
  let ensured = false;
  cache.modify({
    id: 'ROOT_QUERY',
    fields: {
      [fieldName](existing: unknown, details: ModifierDetails) {
        if (!Array.isArray(existing)) return existing;
        const belongs = decide(variantArgs(details.storeFieldName, fieldName));
        if (belongs === undefined) return existing;
        const present = listHolds(existing, ref, id, details.readField);
        if (belongs && !present) {
          if (!ensured && ensureStored) ensureStored(details.toReference);
          ensured = true;
          return placement === 'first' ? [ref, ...existing] : [...existing, ref];
        }
        if (!belongs && present) {
          const index = indexInList(existing, ref, id, details.readField);
          return index < 0 ? existing : [...existing.slice(0, index), ...existing.slice(index + 1)];
        }
        return existing;
      },
    },
  });
}

/** Filters the given ids out of every cached variant of a list field. */
export function filterListVariants(
  cache: AnyCache,
  fieldName: string,
  ids: ReadonlySet<string>,
  typename?: string,
  drop?: (item: unknown, readField: ReadField) => boolean,
): void {
  if (ids.size === 0 && !drop) return;
  // Entries are mostly references: compare their keys before reading any record.
  const keys = typename ? new Set([...ids].map((id) => cacheKey(typename, id))) : undefined;
  cache.modify({
    id: 'ROOT_QUERY',
    fields: {
      [fieldName](existing: unknown, { readField }: ModifierDetails) {
        if (!Array.isArray(existing)) return existing;
        if (!drop && keys) {
          const held = entryKeys(existing, readField);
          if (![...keys].some((key) => held.has(key)) && ![...ids].some((id) => held.has(`#${id}`))) return existing;
        }
        const kept = existing.filter((item) => {
          if (keys && isReference(item)) {
            if (keys.has(item.__ref)) return false;
          } else {
            const id = idOf(item, readField);
            if (id !== undefined && ids.has(id)) return false;
          }
          return !(drop && drop(item, readField));
        });
        return kept.length === existing.length ? existing : kept;
      },
    },
  });
}

/** Runs several writes so that watchers are told once, after all of them. */
export function inOneBroadcast(cache: AnyCache, writes: () => void): void {
  cache.batch({ update: writes });
}

/** Evicts the record and sweeps what became unreachable. */
export function evictAndSweep(cache: AnyCache, ids: Iterable<string>): void {
  for (const id of ids) cache.evict({ id });
  cache.gc();
}

interface StoreLayer {
  data?: Record<string, Rec | undefined>;
  parent?: StoreLayer;
}

function storeLayers(cache: AnyCache): StoreLayer[] | null {
  const layers: StoreLayer[] = [];
  let layer = (cache as unknown as { optimisticData?: StoreLayer }).optimisticData;
  while (layer) {
    if (!layer.data || typeof layer.data !== 'object') return null;
    layers.push(layer);
    layer = layer.parent;
  }
  return layers.length ? layers : null;
}

export interface CachedRecords {
  /** Every cached record (optimistic layer included) with its cache key. */
  forEach(visit: (key: string, record: Rec) => void): void;
  get(key: string): Rec | undefined;
}

/**
 * Every cached record, for scans. Reads the record cache's own tables, newest layer first,
 * because the public snapshot (`extract`) copies every record table on each call, which costs
 * more than the scan itself on a large workspace; falls back to the snapshot if those tables are
 * not where this version of the cache keeps them.
 */
export function cachedRecords(cache: AnyCache): CachedRecords {
  const layers = storeLayers(cache);
  if (!layers) {
    const all = cache.extract(true) as Record<string, Rec | undefined>;
    return {
      forEach(visit) {
        for (const key of Object.keys(all)) {
          const record = all[key];
          if (record && key !== '__META') visit(key, record);
        }
      },
      get: (key) => all[key],
    };
  }
  const get = (key: string): Rec | undefined => {
    for (const layer of layers) if (Object.prototype.hasOwnProperty.call(layer.data, key)) return layer.data![key];
    return undefined;
  };
  return {
    forEach(visit) {
      // Keys of the upper (optimistic) layers shadow the same keys below them.
      const shadowed = new Set<string>();
      for (let i = 0; i < layers.length; i += 1) {
        const data = layers[i].data!;
        const last = i === layers.length - 1;
        for (const key in data) {
          if (shadowed.has(key)) continue;
          if (!last) shadowed.add(key);
          const record = data[key];
          if (record) visit(key, record);
        }
      }
    },
    get,
  };
}

export function logHelperError(kind: string, error: unknown): void {
  console.error(`Error updating ${kind} cache:`, error);
}
