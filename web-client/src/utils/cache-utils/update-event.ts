import type { Reference } from '@apollo/client';
import {
  cacheKey,
  cacheOf,
  isDeletion,
  logHelperError,
  reconcileListVariants,
  refTo,
  toStored,
  writeCarriedFields,
  type CacheSource,
  type Rec,
  type ToReference,
} from './cache-access';
import { removeTaskEventFromCache } from './delete-utils';
import { storeWhenMissing } from './list-writes';

function isTaskLike(record: Rec): boolean {
  return 'name' in record && 'deadline' in record && 'id' in record;
}

function isoOrNull(value: unknown): string | null {
  if (value === null || value === undefined || value === '') return null;
  const date = new Date(value as string);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

function projectRef(value: unknown, toReference: ToReference): unknown {
  if (typeof value === 'string' && value) return toReference({ __typename: 'Project', id: value }, true) ?? null;
  return value ? toStored(value, toReference, 'project') : null;
}

/** The calendar row of a task's deadline. */
function taskRow(task: Rec, toReference: ToReference): Rec {
  const at = isoOrNull(task.deadline);
  return {
    __typename: 'EventCalendar',
    calendar: 'tasks',
    description: null,
    location: String(task.id),
    title: task.name ?? null,
    start: at,
    end: at,
    startDate: at,
    endDate: at,
    project: projectRef(task.project, toReference),
  };
}

/**
 * A task (anything with `name`, `deadline` and `id`) replaces or adds its deadline row among the
 * calendar's task rows; an event is written and put first in the event lists when absent.
 */
export function updateEventCache(source: CacheSource, record: Rec | null | undefined): void {
  try {
    if (!record) return;
    const cache = cacheOf(source);
    if (isTaskLike(record)) {
      if (isDeletion(record)) {
        removeTaskEventFromCache(cache, String(record.id));
        return;
      }
      const location = String(record.id);
      cache.modify({
        id: 'ROOT_QUERY',
        fields: {
          getEventsTasks(existing: unknown, { readField, toReference }) {
            if (!Array.isArray(existing)) return existing;
            const row = taskRow(record, toReference);
            const index = existing.findIndex((item) => readField('location', item as Reference) === location);
            if (index < 0) return [...existing, row];
            const next = existing.slice();
            next[index] = row;
            return next;
          },
        },
      });
      return;
    }
    if (!record.id) return;
    const id = String(record.id);
    const written = writeCarriedFields(cache, cacheKey('Event', id), record, { asReferences: true });
    // A deleted event stays hidden by the list's read policy; it is not added anywhere.
    if (isDeletion(record)) return;
    reconcileListVariants(
      cache,
      'getEvents',
      refTo('Event', id),
      id,
      'first',
      () => true,
      storeWhenMissing(written, 'Event', record),
    );
  } catch (error) {
    logHelperError('event', error);
  }
}
