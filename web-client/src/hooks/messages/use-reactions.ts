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

  /** Removes the person's reaction with that emoji when there is one, else adds it. */
  const toggleReaction = useCallback(
    (message: Message, emoji: string) => {
      const own = ownReaction(message, emoji, user?.id);
      const done = own ? removeReaction(own.id, message.id) : addReaction(message.id, emoji);
      void done.catch(() => undefined);
    },
    [addReaction, removeReaction, user?.id],
  );

  return { addReaction, removeReaction, toggleReaction };
}
