import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { EDI_TAG } from 'src/js/queries';
import type { Tag } from 'src/js/types';
import { updateTagCache } from 'src/utils/cache-utils/update-utils';
import { optimisticResponses } from 'src/utils/optimistic';

/** Renames or recolours a tag or list; a blank name is refused before anything is sent. */
export function useTagUpdate() {
  const client = useApolloClient();
  const [mutate] = useMutation<{ ediTag: Tag | null }>(EDI_TAG);
  const ediTag = useCallback(
    async (id: string, changes: { name?: string; color?: string }): Promise<Tag | null> => {
      const variables: Record<string, unknown> = { id };
      if (changes.name !== undefined) {
        const name = changes.name.trim();
        if (!name) return null;
        variables.name = name;
      }
      if (changes.color !== undefined) variables.color = changes.color;
      try {
        const { data } = await mutate({
          variables,
          optimisticResponse: optimisticResponses.ediTag(variables, { cache: client }) as unknown as { ediTag: Tag },
          update: (cache, result) => updateTagCache(cache, result.data?.ediTag),
        });
        return data?.ediTag ?? null;
      } catch (error) {
        console.error('Tag update failed:', error);
        return null;
      }
    },
    [client, mutate],
  );
  return { ediTag };
}
