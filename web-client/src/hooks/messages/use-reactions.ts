import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { DEL_REACTION, SET_REACTION } from 'src/js/queries';
import type { Message, Reaction } from 'src/js/types';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { removeReactionCache } from 'src/utils/cache-utils/delete-utils';
import { updateReactionCache } from 'src/utils/cache-utils/update-reaction';
import { optimisticResponses } from 'src/utils/optimistic';

/** The current person's reaction with this emoji on the message, if any. */
export function ownReaction(message: Message, emoji: string, userId: string | undefined): Reaction | undefined {
  if (!userId) return undefined;
  return (message.reactions ?? []).find((r) => r.emoji === emoji && r.user?.id === userId);
}

/** Per message and emoji, the person's reaction id once the toggles on their way have settled. */
const inFlight = new Map<string, Promise<string | null>>();

/** Adding and removing reactions, both shown at once. */
export function useReactions() {
  const { user } = useCurrentUser('cache-only');
  const [setReaction] = useMutation<{ setReaction: Reaction }>(SET_REACTION);
  const [delReaction] = useMutation<{ delReaction: Reaction }>(DEL_REACTION);

  const addReaction = useCallback(
    (messageId: string, emoji: string) =>
      setReaction({
        variables: { messageId, emoji },
        optimisticResponse: optimisticResponses.setReaction({ messageId, emoji }, { currentUser: user }) as { setReaction: Reaction },
        update: (cache, { data }) => updateReactionCache(cache, data?.setReaction ? { ...data.setReaction, message: { id: messageId } } : null),
      }),
    [setReaction, user],
  );

  const removeReaction = useCallback(
    (reactionId: string, messageId: string) =>
      delReaction({
        variables: { id: reactionId },
        optimisticResponse: { delReaction: { __typename: 'Reaction', id: reactionId } as Reaction },
        update: (cache) => removeReactionCache(cache, reactionId, messageId),
      }),
    [delReaction],
  );

  /**
   * Removes the person's reaction with that emoji when there is one, else adds it. Toggles of one
   * emoji on one message run one after the other: a second click while an add is on its way acts
   * on the stored reaction once it exists, never on its temporary id, which the server does not know.
   */
  const toggleReaction = useCallback(
    (message: Message, emoji: string) => {
      const key = `${message.id}\u0000${emoji}`;
      const known = ownReaction(message, emoji, user?.id)?.id ?? null;
      const previous = inFlight.get(key) ?? Promise.resolve(known);
      const next = previous.then(async (own): Promise<string | null> => {
        // A temporary id without a toggle of ours behind it: nothing the server could act on.
        if (own?.startsWith('temp-')) return own;
        if (own) {
          try {
            await removeReaction(own, message.id);
            return null;
          } catch {
            return own;
          }
        }
        try {
          const { data } = await addReaction(message.id, emoji);
          return data?.setReaction?.id ?? null;
        } catch {
          return null;
        }
      });
      inFlight.set(key, next);
      void next.finally(() => {
        if (inFlight.get(key) === next) inFlight.delete(key);
      });
    },
    [addReaction, removeReaction, user?.id],
  );

  return { addReaction, removeReaction, toggleReaction };
}
