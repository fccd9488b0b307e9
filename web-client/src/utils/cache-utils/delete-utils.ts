import { isReference, type Reference } from '@apollo/client';
import {
  cacheKey,
  cacheOf,
  filterListVariants,
  idOf,
  type AnyCache,
  type CacheSource,
} from './cache-access';

// Removal from cached lists. Every helper filters every variant of its list field, evicts the
// record when the type is known, and sweeps what became unreachable.

function logRemoveError(kind: string, error: unknown): void {
  console.error(`Error removing ${kind} from cache:`, error);
}

/** Filters the id out of every variant of `listField`, evicts the record when `typename` is given, sweeps. */
export function removeItemFromCache(source: CacheSource, id: string | null | undefined, listField: string, typename?: string): void {
  removeMultipleItemsFromCache(source, id ? [id] : [], listField, typename);
}

/** The same for a set of ids, in one pass over the lists; nothing happens for an empty set. */
export function removeMultipleItemsFromCache(
  source: CacheSource,
  ids: readonly (string | null | undefined)[] | null | undefined,
  listField: string,
  typename?: string,
): void {
  try {
    const wanted = new Set((ids ?? []).filter((id): id is string => typeof id === 'string' && id !== ''));
    if (wanted.size === 0) return;
    const cache = cacheOf(source);
    filterListVariants(cache, listField, wanted, typename);
    if (typename) for (const id of wanted) cache.evict({ id: cacheKey(typename, id) });
    cache.gc();
  } catch (error) {
    logRemoveError(typename ?? listField, error);
  }
}

type RemoveOne = (source: CacheSource, id: string | null | undefined) => void;
type RemoveMany = (source: CacheSource, ids: readonly (string | null | undefined)[] | null | undefined) => void;

const one =
  (listField: string, typename: string): RemoveOne =>
  (source, id) =>
    removeItemFromCache(source, id, listField, typename);
const many =
  (listField: string, typename: string): RemoveMany =>
  (source, ids) =>
    removeMultipleItemsFromCache(source, ids, listField, typename);

export const removeFileFromCache = one('getFiles', 'File');
export const removeMultipleFilesFromCache = many('getFiles', 'File');
export const removeMessageFromCache = one('getMessages', 'Message');
export const removeMultipleMessagesFromCache = many('getMessages', 'Message');
export const removeNotificationFromCache = one('getNotifications', 'Notification');
export const removeDocFromCache = one('getWalls', 'Wall');
export const removeEventFromCache = one('getEvents', 'Event');
export const removeAiMessageFromCache = one('getAiMessages', 'MessageAI');
export const removeAiConversationFromCache = one('getAiConversations', 'ConversationAi');
export const removeFolderFromCache = one('getFolders', 'Folder');
export const removeProjectFromCache = one('getProjects', 'Project');
export const removeTagFromCache = one('getTags', 'Tag');
export const removeStateFromCache = one('getStatesProject', 'StateProject');
export const removeTaskFromCache = one('getTasksNew', 'Task');
export const removeMultipleTasksFromCache = many('getTasksNew', 'Task');

/** The task and every task whose parent it is leave every task list; the task is evicted. */
export function removeTaskWithSubtasksFromCache(source: CacheSource, taskId: string | null | undefined): void {
  try {
    if (!taskId) return;
    const cache = cacheOf(source);
    filterListVariants(cache, 'getTasksNew', new Set([taskId]), 'Task', (item, readField) =>
      idOf(readField('parentTask', item as Reference), readField) === taskId,
    );
    cache.evict({ id: cacheKey('Task', taskId) });
    cache.gc();
  } catch (error) {
    logRemoveError('task', error);
  }
}

/** The task's deadline rows leave the calendar's task rows. */
export function removeTaskEventFromCache(source: CacheSource, taskId: string | null | undefined): void {
  try {
    if (!taskId) return;
    cacheOf(source).modify({
      id: 'ROOT_QUERY',
      fields: {
        getEventsTasks(existing: unknown, { readField }) {
          if (!Array.isArray(existing)) return existing;
          const kept = existing.filter((row) => readField('location', row as Reference) !== taskId);
          return kept.length === existing.length ? existing : kept;
        },
      },
    });
  } catch (error) {
    logRemoveError('task event', error);
  }
}

function withoutReaction(cache: AnyCache, messageKey: string, reactionId: string): void {
  cache.modify({
    id: messageKey,
    fields: {
      reactions(existing: unknown, { readField }) {
        if (!Array.isArray(existing)) return existing;
        const kept = existing.filter((item) => idOf(item, readField) !== reactionId);
        return kept.length === existing.length ? existing : kept;
      },
    },
  });
}

/**
 * Evicts the reaction and takes it out of the `reactions` of every message in every cached
 * message list (and of its own message when known, which may be a thread reply outside them).
 */
export function removeReactionCache(source: CacheSource, reactionId: string | null | undefined, messageId?: string | null): void {
  try {
    if (!reactionId) return;
    const cache = cacheOf(source);
    const messages = new Set<string>();
    if (messageId) messages.add(cacheKey('Message', messageId));
    cache.modify({
      id: 'ROOT_QUERY',
      broadcast: false,
      fields: {
        getMessages(existing: unknown) {
          if (Array.isArray(existing)) {
            for (const item of existing) if (isReference(item)) messages.add(item.__ref);
          }
          return existing;
        },
      },
    });
    cache.batch({
      update(batchCache) {
        batchCache.evict({ id: cacheKey('Reaction', reactionId) });
        for (const key of messages) withoutReaction(batchCache as AnyCache, key, reactionId);
      },
    });
    cache.gc();
  } catch (error) {
    logRemoveError('reaction', error);
  }
}
