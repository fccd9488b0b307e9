import { gql, type Reference } from '@apollo/client';
import type { DocumentNode } from 'graphql';
import {
  cacheKey,
  cacheOf,
  evictAndSweep,
  filterListVariants,
  idOf,
  inOneBroadcast,
  indexInList,
  isDeletion,
  isRecord,
  logHelperError,
  reconcileListVariants,
  refTo,
  toStored,
  type AnyCache,
  type CacheSource,
  type Rec,
} from './cache-access';

export type ChatKey = 'privat' | 'task' | 'project' | 'meetingroom';

/** The chat a message belongs to, as ids under the message operations' variable names. */
export type MessageScope = Partial<Record<ChatKey, string | null>>;

export interface MessageUpdateOptions {
  /**
   * False when this message was already cached before this delivery (an edit, a second
   * delivery, the echo of one's own message): it is folded into lists but moves no chat's
   * `lastMessage` or `unread`. Undefined counts as new.
   */
  isNew?: boolean;
}

const CHAT_KEYS: readonly ChatKey[] = ['privat', 'task', 'project', 'meetingroom'];
const CHAT_TYPENAMES: Readonly<Record<ChatKey, string>> = {
  privat: 'Privat',
  task: 'Task',
  project: 'Project',
  meetingroom: 'Meetingroom',
};
const SYSTEM_TYPES = new Set(['Activity', 'videoactivity']);

/** What the chat-task list selects of a task; a task joining that list must carry all of it. */
const CHAT_TASK_FIELDS = gql`
  fragment QvChatTaskFields on Task {
    id
    name
    cover
    color
    unread
    updated
    lastMessage
    createdAt
    stateProject { icon }
    project { id }
  }
`;

const CHAT_TASK_SCALARS = ['name', 'cover', 'color', 'updated', 'createdAt'] as const;

// Patches write only the chat fields a task lacks (plus the two that change), so references the
// task already holds (its state, its space) are never rewritten.
const patchFragments = new Map<string, DocumentNode>();

function patchFragment(fields: readonly string[]): DocumentNode {
  const key = fields.join(' ');
  let doc = patchFragments.get(key);
  if (!doc) {
    const selection = fields.map((f) => (f === 'stateProject' || f === 'project' ? `${f} { id }` : f)).join(' ');
    doc = gql(`fragment QvChatTaskPatch_${fields.join('_')} on Task { ${selection} }`);
    patchFragments.set(key, doc);
  }
  return doc;
}

export function messageChat(message: Rec, scope?: MessageScope | null): { key: ChatKey; id: string } | undefined {
  for (const key of CHAT_KEYS) {
    const id = idOf(scope?.[key] ?? message[key]);
    if (id) return { key, id };
  }
  return undefined;
}

function later(current: unknown, candidate: string): string {
  if (typeof current !== 'string') return candidate;
  const a = Date.parse(current);
  const b = Date.parse(candidate);
  if (Number.isNaN(a)) return candidate;
  return !Number.isNaN(b) && b > a ? candidate : current;
}

function storeMessage(message: Rec) {
  return (toReference: Parameters<typeof toStored>[1]) => {
    toStored({ ...message, __typename: 'Message' }, toReference);
  };
}

function parentIdOf(message: Rec): string | undefined {
  return idOf(message.parent) ?? (typeof message.parentId === 'string' ? message.parentId : undefined);
}

function removeMessage(cache: AnyCache, message: Rec, id: string): void {
  filterListVariants(cache, 'getMessages', new Set([id]), 'Message');
  const parentId = parentIdOf(message);
  if (parentId) {
    const ref = refTo('Message', id);
    cache.modify({
      id: cacheKey('Message', parentId),
      fields: {
        replies(existing: unknown, { readField }) {
          if (!Array.isArray(existing)) return existing;
          const index = indexInList(existing, ref, id, readField);
          return index < 0 ? existing : [...existing.slice(0, index), ...existing.slice(index + 1)];
        },
      },
    });
  }
  evictAndSweep(cache, [cacheKey('Message', id)]);
}

function appendReply(cache: AnyCache, message: Rec, id: string): void {
  const parentId = parentIdOf(message);
  if (!parentId || parentId === id) return;
  const ref = refTo('Message', id);
  cache.modify({
    id: cacheKey('Message', parentId),
    fields: {
      replies(existing: unknown, { readField, toReference }) {
        if (!Array.isArray(existing) || indexInList(existing, ref, id, readField) >= 0) return existing;
        toStored({ __typename: 'Message', id, createdAt: message.createdAt ?? null }, toReference);
        return [...existing, ref];
      },
    },
  });
}

/** A task chat must carry every field of the chat-task list before it can be listed there. */
function touchTaskChat(cache: AnyCache, message: Rec, taskId: string, createdAt: string, raise: boolean, isNew: boolean): void {
  const key = cacheKey('Task', taskId);
  const current = (cache.readFragment<Rec>({ id: key, fragment: CHAT_TASK_FIELDS, returnPartialData: true }) ?? {}) as Rec;
  const given = isRecord(message.task) ? message.task : {};
  const data: Rec = {
    __typename: 'Task',
    id: taskId,
    unread: (typeof current.unread === 'number' ? current.unread : 0) + (raise ? 1 : 0),
    lastMessage: isNew ? later(current.lastMessage, createdAt) : (current.lastMessage ?? createdAt),
  };
  for (const field of CHAT_TASK_SCALARS) {
    if (current[field] === undefined) data[field] = given[field] ?? null;
  }
  if (current.stateProject === undefined) data.stateProject = null;
  if (current.project === undefined) data.project = null;
  const fields = Object.keys(data).filter((f) => f !== '__typename');
  cache.writeFragment({ id: key, fragment: patchFragment(fields), data });
  // A task chat that receives its first message joins the chat list without a reload.
  reconcileListVariants(cache, 'getTasksNew', refTo('Task', taskId), taskId, 'first', (args) =>
    args.onlyChat ? true : undefined,
  );
}

function touchChat(
  cache: AnyCache,
  message: Rec,
  chat: { key: ChatKey; id: string },
  currentUserId: string | null | undefined,
  isNew: boolean,
): void {
  const createdAt = message.createdAt;
  if (typeof createdAt !== 'string' || !createdAt || SYSTEM_TYPES.has(message.type)) return;
  const authorId = idOf(message.author);
  const raise = isNew && Boolean(currentUserId) && authorId !== currentUserId;
  if (chat.key === 'task') {
    touchTaskChat(cache, message, chat.id, createdAt, raise, isNew);
    return;
  }
  if (!isNew) return;
  cache.modify({
    id: cacheKey(CHAT_TYPENAMES[chat.key], chat.id),
    fields: {
      lastMessage: (existing: unknown) => later(existing, createdAt),
      unread: (existing: unknown) => (raise ? (typeof existing === 'number' ? existing : 0) + 1 : existing),
    },
  });
}

/**
 * Folds a message into its chat's cached message lists (newest first), its thread parent's
 * replies, and its chat's `lastMessage` and `unread` (raised only for new messages of other
 * authors when the current user is given). `Activity` and `videoactivity` lines move no chat
 * field. A message carrying `deletedAt` is removed everywhere.
 */
export function updateMessageCache(
  source: CacheSource,
  message: Rec | null | undefined,
  scope?: MessageScope | null,
  currentUserId?: string | null,
  options: MessageUpdateOptions = {},
): void {
  try {
    if (!message) return;
    const cache = cacheOf(source);
    inOneBroadcast(cache, () => foldMessage(cache, message, scope, currentUserId, options.isNew !== false));
  } catch (error) {
    logHelperError('message', error);
  }
}

function foldMessage(
  cache: AnyCache,
  message: Rec,
  scope: MessageScope | null | undefined,
  currentUserId: string | null | undefined,
  isNew: boolean,
): void {
  const id = message.id ? String(message.id) : undefined;
  if (isDeletion(message)) {
    if (id) removeMessage(cache, message, id);
    return;
  }
  const chat = messageChat(message, scope);
  if (chat && id) {
    const ref: Reference = refTo('Message', id);
    reconcileListVariants(
      cache,
      'getMessages',
      ref,
      id,
      'first',
      (args) => (args[chat.key] === chat.id ? true : undefined),
      storeMessage(message),
    );
  }
  if (id) appendReply(cache, message, id);
  if (chat) touchChat(cache, message, chat, currentUserId, isNew);
}

/** Viewing a chat: its `updated` becomes now and its `unread` 0. */
export function updateLastViewedCache(source: CacheSource, ids: MessageScope | null | undefined): void {
  try {
    const key = CHAT_KEYS.find((k) => ids?.[k]);
    if (!key || !ids) return;
    const now = new Date().toISOString();
    cacheOf(source).modify({
      id: cacheKey(CHAT_TYPENAMES[key], String(ids[key])),
      fields: { updated: () => now, unread: () => 0 },
    });
  } catch (error) {
    logHelperError('last viewed', error);
  }
}
