import { gql, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { EDI_MESSAGE } from 'src/js/queries';
import type { EntityInput, Message } from 'src/js/types';
import { cacheKey } from 'src/utils/cache-utils/cache-access';
import { optimisticEntities } from 'src/utils/optimistic/message-responses';

const EDITED = gql`
  fragment QvEditedMessage on Message {
    body
    entities {
      id
      type
      idMention
      label
      start
      end
    }
  }
`;

/**
 * Editing one's own written message: the new body and the mentions written in it show at once
 * and stay when the server agrees. The mentions are those of the new text, never the old ones:
 * they go with the edit, and the server stores them in place of the earlier ones.
 */
export function useMessageEdit() {
  const [mutate] = useMutation<{ ediMessage: Message }>(EDI_MESSAGE);
  const ediMessage = useCallback(
    async (message: Message, body: string, entities: readonly EntityInput[] = []) => {
      const written = optimisticEntities(entities) as unknown as Message['entities'];
      const result = await mutate({
        variables: { id: message.id, body, entities },
        optimisticResponse: { ediMessage: { ...message, __typename: 'Message', body, entities: written } as Message },
        update: (cache, { data }) => {
          if (!data?.ediMessage) return;
          cache.writeFragment({
            id: cacheKey('Message', message.id),
            fragment: EDITED,
            data: { __typename: 'Message', body: data.ediMessage.body, entities: written },
          });
        },
      });
      return result.data?.ediMessage ?? null;
    },
    [mutate],
  );
  return { ediMessage };
}
