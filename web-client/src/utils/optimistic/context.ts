import { isReference } from '@apollo/client';
import { findItemInCache } from 'src/utils/cache-utils/find-utils';
import type { CacheSource, Rec } from 'src/utils/cache-utils/cache-access';

/**
 * What a builder may use besides the operation's variables. A builder's result carries every
 * field of its operation's selection: a record missing one makes every list holding it
 * unreadable until the server answers. Values come from the variables first, then the cached
 * record, then the defaults.
 */
export interface OptimisticOptions {
  /** The cached record an edit starts from (expanded by the find helpers); looked up when absent. */
  cached?: Rec | null;
  /** The client or its cache: referenced records (a state's icon, a parent's name) are read from it. */
  cache?: CacheSource;
  /** The signed-in user: author of messages, reacting user, participant of a call. */
  currentUser?: Rec | null;
  /** The current time; defaults to now. */
  now?: Date;
  /** A list the caller computed (followers of a task, members of a team). */
  users?: Rec[] | null;
  invited?: Rec[] | null;
  followers?: Rec[] | null;
}

export const EMPTY_DOCUMENT =
  '[{"id":"temp","type":"paragraph","props":{"textColor":"default","backgroundColor":"default","textAlignment":"left"},"content":[],"children":[]}]';

export const EPOCH = '1970-01-01T00:00:00.000Z';

export function nowIso(options: OptimisticOptions): string {
  return (options.now ?? new Date()).toISOString();
}

export function nowMs(options: OptimisticOptions): number {
  return (options.now ?? new Date()).getTime();
}

export function given(variables: Rec, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(variables, key) && variables[key] !== undefined;
}

/** The first of: the variable (an explicit null included), the cached value, the default. */
export function pick(variables: Rec, key: string, cached: Rec | null | undefined, fallback: unknown): unknown {
  if (given(variables, key)) return variables[key];
  const stored = cached?.[key];
  return stored !== undefined ? stored : fallback;
}

export function idOfValue(value: unknown): string | undefined {
  if (typeof value === 'string') return value || undefined;
  if (isReference(value)) {
    const colon = value.__ref.indexOf(':');
    return colon >= 0 ? value.__ref.slice(colon + 1) || undefined : undefined;
  }
  if (value && typeof value === 'object' && 'id' in value) {
    const id = (value as Rec).id;
    return id === null || id === undefined || id === '' ? undefined : String(id);
  }
  return undefined;
}

/** A reference selected by id only: `{ __typename, id }`, or null. */
export function ref(typename: string, value: unknown): Rec | null {
  const id = idOfValue(value);
  return id ? { __typename: typename, id } : null;
}

export function refs(typename: string, values: unknown): Rec[] {
  if (!Array.isArray(values)) return [];
  return values.map((v) => ref(typename, v)).filter((r): r is Rec => r !== null);
}

/**
 * A reference that selects more than the id: the fields come from the value when it is a record,
 * else from the cached record, else `fallback`. Never blanks what the cache already shows.
 */
export function richRef(
  typename: string,
  value: unknown,
  fields: Readonly<Record<string, unknown>>,
  options: OptimisticOptions,
): Rec | null {
  const id = idOfValue(value);
  if (!id) return null;
  const record = value && typeof value === 'object' ? (value as Rec) : {};
  const cached = options.cache ? findItemInCache<Rec>(options.cache, id, typename) : null;
  const out: Rec = { __typename: typename, id };
  for (const [field, fallback] of Object.entries(fields)) {
    out[field] = record[field] !== undefined ? record[field] : cached?.[field] !== undefined ? cached[field] : fallback;
  }
  return out;
}

/** The cached record an edit starts from. */
export function cachedRecord(options: OptimisticOptions, typename: string, id: string | undefined): Rec | null {
  if (options.cached) return options.cached;
  if (!id || !options.cache) return null;
  return findItemInCache<Rec>(options.cache, id, typename);
}

/**
 * Results are written through the operation's selection, which cannot read cache references:
 * any reference left in a cached record becomes `{ __typename, id }`.
 */
export function withoutReferences<T>(value: T): T {
  if (Array.isArray(value)) return value.map((v) => withoutReferences(v)) as T;
  if (isReference(value)) {
    const key = value.__ref;
    const colon = key.indexOf(':');
    return (colon >= 0 ? { __typename: key.slice(0, colon), id: key.slice(colon + 1) } : null) as T;
  }
  if (value && typeof value === 'object') {
    const out: Rec = {};
    for (const [k, v] of Object.entries(value)) out[k] = withoutReferences(v);
    return out as T;
  }
  return value;
}
