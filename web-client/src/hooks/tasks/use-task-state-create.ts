import { useApolloClient, useMutation } from '@apollo/client';
import { useCallback } from 'react';
import { CREATE_STATE, GET_STATES_PROJECT } from 'src/js/queries';
import type { StateType } from 'src/js/types';

export function useTaskStateCreate(projectId: string | null | undefined) {
  const client = useApolloClient();
  const [createState] = useMutation(CREATE_STATE);

  /** A new column after the last one; it joins the cached state list of the space. */
  const addSection = useCallback(
    async (name: string, states: readonly StateType[]) => {
      if (!projectId) return null;
      const position = states.reduce((max, s) => Math.max(max, s.position ?? 0), 0) + 1;
      const { data } = await createState({ variables: { project: projectId, position, value: name }, errorPolicy: 'all' });
      const created = data?.createState as StateType | undefined;
      if (!created) return null;
      client.cache.updateQuery<{ getStatesProject: StateType[] | null }>({ query: GET_STATES_PROJECT, variables: { project: projectId } }, (current) =>
        current ? { getStatesProject: [...(current.getStatesProject ?? []).filter((s) => s.id !== created.id), created] } : current,
      );
      return created;
    },
    [client, createState, projectId],
  );

  return { createState: addSection, addSection };
}
