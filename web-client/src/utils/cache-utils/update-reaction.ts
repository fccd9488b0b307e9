import {
  cacheKey,
  cacheOf,
  idOf,
  indexInList,
  isDeletion,
  logHelperError,
  refTo,
  toStored,
  type CacheSource,
  type Rec,
} from './cache-access';
import { removeReactionCache } from './delete-utils';

/** A reaction joins its message's `reactions` once; one carrying `deletedAt` is removed. */
export function updateReactionCache(source: CacheSource, reaction: Rec | null | undefined): void {
  try {
    if (!reaction) return;
    const cache = cacheOf(source);
    const messageId = idOf(reaction.message) ?? (typeof reaction.messageId === 'string' ? reaction.messageId : undefined);
    if (isDeletion(reaction)) {
      if (reaction.id) removeReactionCache(cache, String(reaction.id), messageId);
      return;
    }
    if (!reaction.message && !reaction.messageId) {
      console.warn('updateReactionCache called without reaction.message', reaction);
      return;
    }
    if (!messageId) {
      console.warn('updateReactionCache called without a message id', reaction);
      return;
    }
    if (!reaction.id) return;
    const id = String(reaction.id);
    const ref = refTo('Reaction', id);
    cache.modify({
      id: cacheKey('Message', messageId),
      fields: {
        reactions(existing: unknown, { readField, toReference }) {
          if (!Array.isArray(existing) || indexInList(existing, ref, id, readField) >= 0) return existing;
          toStored({ ...reaction, __typename: 'Reaction' }, toReference);
          return [...existing, ref];
        },
      },
    });
  } catch (error) {
    logHelperError('reaction', error);
  }
}
