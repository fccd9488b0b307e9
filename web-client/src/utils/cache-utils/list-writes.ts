import type { Reference } from '@apollo/client';
import {
  cacheKey,
  evictAndSweep,
  filterListVariants,
  inOneBroadcast,
  isDeletion,
  reconcileListVariants,
  refTo,
  toStored,
  variantArgs,
  writeCarriedFields,
  type AnyCache,
  type Placement,
  type Rec,
  type ToReference,
  type WriteResult,
} from './cache-access';

/**
 * The common course of an update helper for a record kept in one list field: deletion, field
 * writes, then membership of every cached variant.
 */

/** Stores the record (and its nested records as references) when a list needs it and the cache lacks it. */
export function storeWhenMissing(written: WriteResult, typename: string, record: Rec): ((toReference: ToReference) => void) | undefined {
  if (written.found) return undefined;
  return (toReference) => {
    toStored({ ...record, __typename: typename }, toReference);
  };
}

export interface ListedRecordSpec {
  typename: string;
  listField: string;
  placement: Placement;
  /** Membership of a variant; undefined leaves the variant alone. Receives the write's result. */
  decide?: (args: Readonly<Rec>, written: WriteResult) => boolean | undefined;
}

/** Deletion, or field writes followed by list membership. Returns the write result (null after a deletion). */
export function applyListedRecord(cache: AnyCache, record: Rec, spec: ListedRecordSpec): WriteResult | null {
  let result: WriteResult | null = null;
  inOneBroadcast(cache, () => {
    result = foldListedRecord(cache, record, spec);
  });
  return result;
}

function foldListedRecord(cache: AnyCache, record: Rec, spec: ListedRecordSpec): WriteResult | null {
  const id = String(record.id);
  const key = cacheKey(spec.typename, id);
  if (isDeletion(record)) {
    filterListVariants(cache, spec.listField, new Set([id]), spec.typename);
    evictAndSweep(cache, [key]);
    return null;
  }
  const written = writeCarriedFields(cache, key, record, { asReferences: true });
  const decide = spec.decide ?? (() => true);
  reconcileListVariants(
    cache,
    spec.listField,
    refTo(spec.typename, id),
    id,
    spec.placement,
    (args) => decide(args, written),
    storeWhenMissing(written, spec.typename, record),
  );
  return written;
}

/** Points every cached single-record field whose arguments match at the record. */
export function pointSingleField(
  cache: AnyCache,
  fieldName: string,
  ref: Reference,
  matches: (args: Readonly<Rec>) => boolean,
  ensureStored?: (toReference: ToReference) => void,
): void {
  cache.modify({
    id: 'ROOT_QUERY',
    fields: {
      [fieldName](existing: unknown, { storeFieldName, toReference }) {
        if (!matches(variantArgs(storeFieldName, fieldName))) return existing;
        if ((existing as Reference | null)?.__ref === ref.__ref) return existing;
        ensureStored?.(toReference);
        return ref;
      },
    },
  });
}

/** Puts a record without id first in every variant that does not hold this very object. */
export function prependWithoutId(cache: AnyCache, listField: string, record: Rec): void {
  cache.modify({
    id: 'ROOT_QUERY',
    fields: {
      [listField](existing: unknown) {
        if (!Array.isArray(existing) || existing.includes(record)) return existing;
        return [record, ...existing];
      },
    },
  });
}
