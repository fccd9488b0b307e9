import { gql } from '@apollo/client';
import {
  cacheKey,
  cacheOf,
  evictAndSweep,
  filterListVariants,
  idOf,
  inOneBroadcast,
  indexInList,
  isDeletion,
  logHelperError,
  reconcileListVariants,
  refTo,
  toStored,
  writeCarriedFields,
  type AnyCache,
  type CacheSource,
  type Rec,
} from './cache-access';
import { taskBelongs, taskFacts } from './list-membership';
import { pointSingleField, storeWhenMissing } from './list-writes';
import { factId, factIds, factValue } from './record-facts';

const TASK_TOTAL_TRACKED = gql`
  fragment QvTaskTotalTracked on Task {
    totalTrackedTime
  }
`;

function totalTracked(entries: unknown[]): number {
  return entries.reduce<number>((sum, entry) => {
    const duration = (entry as Rec | null)?.duration;
    return sum + (typeof duration === 'number' && Number.isFinite(duration) ? duration : 0);
  }, 0);
}

/**
 * Folds a task into the cache: the record, every board and list variant of `getTasksNew`
 * (never the chat-only list) and `getTask`. A task moved to another column leaves the old
 * column's list and enters the new one in the same call.
 */
export function updateTaskCache(source: CacheSource, task: Rec | null | undefined): void {
  try {
    if (!task?.id) {
      console.warn('updateTaskCache called without task.id - this should not happen');
      return;
    }
    const cache = cacheOf(source);
    inOneBroadcast(cache, () => foldTask(cache, task));
  } catch (error) {
    logHelperError('task', error);
  }
}

function foldTask(cache: AnyCache, task: Rec): void {
  const id = String(task.id);
  const key = cacheKey('Task', id);
  if (isDeletion(task)) {
    filterListVariants(cache, 'getTasksNew', new Set([id]), 'Task');
    evictAndSweep(cache, [key]);
    return;
  }

  const input = Array.isArray(task.trackingTimes) ? { ...task, totalTrackedTime: totalTracked(task.trackingTimes) } : task;
  const written = writeCarriedFields(cache, key, input, { asReferences: true });
  if (written.found && input.totalTrackedTime !== undefined && !('totalTrackedTime' in written.stored)) {
    cache.writeFragment({
      id: key,
      fragment: TASK_TOTAL_TRACKED,
      data: { __typename: 'Task', totalTrackedTime: input.totalTrackedTime },
    });
  }

  const facts = taskFacts({
    isTemplate: factValue(input, written, 'isTemplate'),
    projectId: factId(input, written, 'project'),
    name: factValue(input, written, 'name'),
    stateId: factId(input, written, 'stateProject'),
    deadline: factValue(input, written, 'deadline'),
    assigneeIds: factIds(input, written, 'users'),
  });
  const ref = refTo('Task', id);
  const ensureStored = storeWhenMissing(written, 'Task', input);
  reconcileListVariants(cache, 'getTasksNew', ref, id, 'last', (args) => taskBelongs(args, facts), ensureStored);
  pointSingleField(cache, 'getTask', ref, (args) => args.id === id, ensureStored);
}

/** A created template task joins its parent template task's subtasks. */
export function updateTemplateCache(source: CacheSource, task: Rec | null | undefined): void {
  try {
    if (!task?.id) return;
    const parentId = idOf(task.parentTask);
    if (!parentId) return;
    const cache = cacheOf(source);
    const id = String(task.id);
    const ref = refTo('Task', id);
    cache.modify({
      id: cacheKey('Task', parentId),
      fields: {
        subtasks(existing: unknown, { readField, toReference }) {
          if (!Array.isArray(existing) || indexInList(existing, ref, id, readField) >= 0) return existing;
          toStored({ ...task, __typename: 'Task' }, toReference);
          return [...existing, ref];
        },
      },
    });
  } catch (error) {
    logHelperError('template', error);
  }
}
