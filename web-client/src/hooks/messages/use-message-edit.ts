import { gql, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { EDI_MESSAGE } from 'src/js/queries';
import type { Message } from 'src/js/types';
import { cacheKey } from 'src/utils/cache-utils/cache-access';

const EDITED = gql`
  fragment QvEditedMessage on Message {
    body
  }
`;

/** Editing one's own written message: the new body shows at once and stays when the server agrees. */
export function useMessageEdit() {
  const [mutate] = useMutation<{ ediMessage: Message }>(EDI_MESSAGE);
  const ediMessage = useCallback(
    async (message: Message, body: string) => {
      const result = await mutate({
        variables: { id: message.id, body },
        optimisticResponse: { ediMessage: { ...message, __typename: 'Message', body } as Message },
        update: (cache, { data }) => {
          if (!data?.ediMessage) return;
          cache.writeFragment({ id: cacheKey('Message', message.id), fragment: EDITED, data: { body: data.ediMessage.body } });
        },
      });
      return result.data?.ediMessage ?? null;
    },
    [mutate],
  );
  return { ediMessage };
}
