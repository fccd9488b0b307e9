import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { EDI_PROJECT } from 'src/js/queries';
import type { Project } from 'src/js/types';
import { updateSpaceCache } from 'src/utils/cache-utils/update-utils';
import { optimisticResponses } from 'src/utils/optimistic';

export interface SpaceUpdateInput {
  id: string;
  name?: string;
  users?: string[];
  logo?: string | null;
}

/** Edits a space. A blank name is refused here, before anything is sent. */
export function useSpaceUpdate() {
  const client = useApolloClient();
  const [mutate, { loading }] = useMutation<{ ediProject: Project | null }>(EDI_PROJECT);
  const updateSpace = useCallback(
    async (input: SpaceUpdateInput): Promise<Project | null> => {
      const variables: Record<string, unknown> = { id: input.id };
      if (input.name !== undefined) {
        const name = input.name.trim();
        if (!name) return null;
        variables.name = name;
      }
      if (input.users !== undefined) variables.users = input.users;
      if (input.logo !== undefined) variables.logo = input.logo ?? '';
      try {
        const { data } = await mutate({
          variables,
          optimisticResponse: optimisticResponses.ediProject(variables, { cache: client }) as unknown as { ediProject: Project },
          update: (cache, result) => updateSpaceCache(cache, result.data?.ediProject),
        });
        return data?.ediProject ?? null;
      } catch (error) {
        console.error('Space update failed:', error);
        return null;
      }
    },
    [client, mutate],
  );
  return { updateSpace, updating: loading };
}
