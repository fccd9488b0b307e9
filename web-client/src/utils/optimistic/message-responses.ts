import type { Rec } from 'src/utils/cache-utils/cache-access';
import { idOfValue, nowIso, nowMs, ref, richRef, type OptimisticOptions } from './context';

function randomId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `temp-${Math.random().toString(36).slice(2)}`;
}

/** Mention entities as the server stores them, from the ones computed for a text. */
export function optimisticEntities(list: unknown): Rec[] {
  if (!Array.isArray(list)) return [];
  return list.map((entity: Rec) => ({
    __typename: 'Entity',
    type: entity?.type ?? null,
    idMention: entity?.idMention ?? null,
    start: entity?.start ?? null,
    end: entity?.end ?? null,
    label: entity?.label ?? null,
    id: randomId(),
  }));
}

const FILE_FIELDS = { name: '', base64: null, duration: 0, createdAt: null, location: '', size: 0, type: '' };

/**
 * A sent message. A task given only by id takes its name, logo and colour from the cache (so
 * the task is not shown nameless while the message is on its way), else empty ones.
 */
export function setMessage(variables: Rec, options: OptimisticOptions = {}) {
  const now = nowIso(options);
  const parentId = idOfValue(variables.parentId) ?? idOfValue(variables.parent);
  const parent = parentId ? richRef('Message', variables.parent ?? parentId, { body: '', author: null }, options) : null;
  return {
    setMessage: {
      __typename: 'Message',
      id: variables.id ?? `temp-${nowMs(options)}`,
      body: variables.body ?? '',
      type: variables.type ?? 'text',
      deleted: false,
      author: ref('User', options.currentUser),
      file: richRef('File', variables.file, { ...FILE_FIELDS, createdAt: now }, options),
      createdAt: now,
      privat: ref('Privat', variables.privat),
      project: ref('Project', variables.project),
      task: richRef('Task', variables.task, { logo: null, name: '', color: '' }, options),
      meetingroom: ref('Meetingroom', variables.meetingroom),
      entities: optimisticEntities(variables.entities),
      reactions: [],
      parent: parent ? { ...parent, author: ref('User', parent.author) } : null,
      replies: [],
      deletedAt: null,
    },
  };
}

/** A deleted message: blank, flagged, and carrying `deletedAt` so the helpers take it out at once. */
export function delMessage(variables: Rec, options: OptimisticOptions = {}) {
  const now = nowIso(options);
  return {
    delMessage: {
      __typename: 'Message',
      id: variables.id,
      body: '',
      type: 'text',
      deleted: true,
      author: null,
      file: null,
      createdAt: now,
      privat: null,
      project: null,
      task: null,
      meetingroom: null,
      entities: [],
      reactions: [],
      parent: null,
      replies: [],
      deletedAt: now,
    },
  };
}

export function setReaction(variables: Rec, options: OptimisticOptions = {}) {
  const user = options.currentUser ?? {};
  return {
    setReaction: {
      __typename: 'Reaction',
      id: `temp-${nowMs(options)}`,
      emoji: variables.emoji,
      user: {
        __typename: 'User',
        id: user.id ?? '',
        firstname: user.firstname ?? '',
        lastname: user.lastname ?? '',
        profileImg: user.profileImg ?? null,
      },
      message: ref('Message', variables.messageId),
      createdAt: nowIso(options),
      deletedAt: null,
    },
  };
}

/** The stored reaction supplies its real message. */
export function delReaction(variables: Rec) {
  return { delReaction: { __typename: 'Reaction', id: variables.id, message: { __typename: 'Message', id: '' } } };
}
