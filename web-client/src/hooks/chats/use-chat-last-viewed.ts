import { useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { LAST_VIEWED } from 'src/js/queries';
import { updateLastViewedCache } from 'src/utils/cache-utils/update-message';
import { chatVariables, type ChatRef } from 'src/hooks/messages/message-view';
import { scheduleUnreadRecount } from 'src/hooks/use-subscriptions-recount';

/**
 * Marks a chat read for the current person; the chat's count drops to 0 at once, and so do the
 * title and page-icon totals, which are recounted after the change (and again if it is undone).
 */
export function useChatLastViewed() {
  const [mutate] = useMutation<{ lastViewed: boolean }>(LAST_VIEWED);
  return useCallback(
    (chat: ChatRef) => {
      const scope = chatVariables(chat);
      void mutate({
        variables: scope,
        optimisticResponse: { lastViewed: true },
        update: (cache) => {
          updateLastViewedCache(cache, scope);
          scheduleUnreadRecount();
        },
      }).catch(() => scheduleUnreadRecount());
    },
    [mutate],
  );
}
