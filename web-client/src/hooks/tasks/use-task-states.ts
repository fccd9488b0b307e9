import { useQuery } from '@apollo/client';
import { useMemo } from 'react';
import { GET_STATES_PROJECT } from 'src/js/queries';
import type { StateType } from 'src/js/types';

/** The board states of a space, in column order. */
export function useTaskStates(projectId: string | null | undefined, skip = false) {
  const { data, loading, refetch } = useQuery<{ getStatesProject: StateType[] | null }>(GET_STATES_PROJECT, {
    variables: { project: projectId },
    skip: skip || !projectId,
  });
  const states = useMemo(
    () => [...(data?.getStatesProject ?? [])].sort((a, b) => (a.position ?? 0) - (b.position ?? 0)),
    [data],
  );
  return { states, loading, refetch };
}
