import { isReference, type FieldFunctionOptions, type FieldPolicy, type StoreObject } from '@apollo/client';

type Item = unknown;
type ReadField = FieldFunctionOptions['readField'];

/** A cached item's identity: its cache reference when it has one, else its `id`. */
export function identityOf(item: Item, readField: ReadField): string | undefined {
  if (isReference(item)) return item.__ref;
  if (item === null || typeof item !== 'object') return undefined;
  const id = readField<string | number>('id', item as StoreObject);
  return id === undefined || id === null ? undefined : String(id);
}

function appendNew(base: Item[], incoming: readonly Item[], readField: ReadField): Item[] {
  const seen = new Set<string>();
  for (const item of base) {
    const id = identityOf(item, readField);
    if (id !== undefined) seen.add(id);
  }
  for (const item of incoming) {
    const id = identityOf(item, readField);
    if (id !== undefined && seen.has(id)) continue;
    if (id !== undefined) seen.add(id);
    base.push(item);
  }
  return base;
}

/**
 * Merge for lists paged by an offset argument. Without it every page would be stored under its
 * own arguments and the list a view watches would never grow. A request without an offset (a
 * first page or a refetch) starts the list again.
 */
export function offsetPagination(offsetArg: string): Pick<FieldPolicy<Item[]>, 'merge'> {
  return {
    merge(existing, incoming, { args, readField }) {
      const raw = args?.[offsetArg];
      const offset = typeof raw === 'number' ? raw : 0;
      const base = offset > 0 && existing ? existing.slice() : [];
      return appendNew(base, incoming ?? [], readField);
    },
  };
}

/** Merge for feeds that only ever grow: new items go after the ones already there. */
export const appendByIdentity: Pick<FieldPolicy<Item[]>, 'merge'> = {
  merge(existing, incoming, { readField }) {
    return appendNew(existing ? existing.slice() : [], incoming ?? [], readField);
  },
};

/** A soft-deleted record stays cached (it may be restored) but no list shows it. */
export const hideSoftDeleted: Pick<FieldPolicy<Item[]>, 'read'> = {
  read(existing, { readField }) {
    if (!existing) return existing;
    return existing.filter((item) => {
      if (item === null || typeof item !== 'object') return true;
      return !readField('deletedAt', item as StoreObject);
    });
  },
};

export const queryFieldPolicies: Record<string, FieldPolicy<Item[]>> = {
  getNotifications: { keyArgs: ['project'], ...appendByIdentity },
  getTasksNew: {
    keyArgs: ['project', 'stateProject', 'assignees', 'duedate', 'sort', 'sortDirection', 'name', 'onlyChat'],
    ...offsetPagination('skip'),
    ...hideSoftDeleted,
  },
  getWalls: { keyArgs: ['project', 'folder'], ...offsetPagination('offset'), ...hideSoftDeleted },
  getMessages: { keyArgs: ['project', 'task', 'privat', 'meetingroom'], ...appendByIdentity },
  getFiles: { ...hideSoftDeleted },
  getFolders: { ...hideSoftDeleted },
  getProjects: { ...hideSoftDeleted },
  getEvents: { ...hideSoftDeleted },
  getTags: { ...hideSoftDeleted },
  getTemplates: { ...hideSoftDeleted },
};
