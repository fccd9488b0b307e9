import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { SET_MESSAGE } from 'src/js/queries';
import { generateCuid, type EntityInput, type Message } from 'src/js/types';
import { useCurrentUser } from 'src/hooks/users/use-current-user';
import { updateMessageCache } from 'src/utils/cache-utils/update-message';
import { optimisticResponses } from 'src/utils/optimistic';
import { chatVariables, type ChatRef } from './message-view';

export interface SendOptions {
  parentId?: string | null;
  entities?: EntityInput[];
  file?: string | null;
  /** A client id chosen beforehand (uploads); a fresh one otherwise. */
  id?: string;
}

/**
 * Sending into a chat. The message carries a client id from the start, so the optimistic row
 * and the stored one are the same record and a retried send cannot store it twice.
 */
export function useMessageCreate() {
  const client = useApolloClient();
  const { user } = useCurrentUser('cache-only');
  const [mutate] = useMutation<{ setMessage: Message }>(SET_MESSAGE);

  const sendMessage = useCallback(
    async (body: string, chat: ChatRef, options: SendOptions = {}): Promise<Message | null> => {
      const variables = {
        id: options.id ?? generateCuid(),
        body,
        type: options.file ? 'file' : 'text',
        ...chatVariables(chat),
        file: options.file ?? null,
        entities: options.entities ?? [],
        parentId: options.parentId ?? null,
      };
      const scope = chatVariables(chat);
      const result = await mutate({
        variables,
        optimisticResponse: optimisticResponses.setMessage(variables, { cache: client, currentUser: user }) as unknown as { setMessage: Message },
        update: (cache, { data }) => updateMessageCache(cache, data?.setMessage, scope, user?.id, { isNew: true }),
      });
      return result.data?.setMessage ?? null;
    },
    [client, mutate, user],
  );

  return { sendMessage };
}
