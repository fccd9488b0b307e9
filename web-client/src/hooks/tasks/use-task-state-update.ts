import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { GET_STATES_PROJECT, UPDATE_STATE } from 'src/js/queries';
import type { StateType } from 'src/js/types';

export function useTaskStateUpdate(projectId: string | null | undefined) {
  const client = useApolloClient();
  const [mutate] = useMutation(UPDATE_STATE);

  /** Renames a column or changes its icon; the cached state list takes the returned state in place. */
  const updateState = useCallback(
    async (state: string, changes: { value?: string; icon?: number; position?: number }) => {
      const { data } = await mutate({ variables: { state, ...changes }, errorPolicy: 'all' });
      const updated = data?.updateState as StateType | undefined;
      if (!updated || !projectId) return updated ?? null;
      client.cache.updateQuery<{ getStatesProject: StateType[] | null }>({ query: GET_STATES_PROJECT, variables: { project: projectId } }, (current) =>
        current ? { getStatesProject: (current.getStatesProject ?? []).map((s) => (s.id === updated.id ? updated : s)) } : current,
      );
      return updated;
    },
    [client, mutate, projectId],
  );

  return { updateState };
}
