import { useApolloClient, useQuery } from '@apollo/client';
import { useEffect, useMemo, useState } from 'react';
import { GET_STATES_PROJECT } from 'src/js/queries';
import type { StateType } from 'src/js/types';

type StatesData = { getStatesProject: StateType[] | null };

function inColumnOrder(states: readonly StateType[] | null | undefined): StateType[] {
  return [...(states ?? [])].sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
}

/** The board states of a space, in column order. */
export function useTaskStates(projectId: string | null | undefined, skip = false) {
  const { data, loading, refetch } = useQuery<StatesData>(GET_STATES_PROJECT, {
    variables: { project: projectId },
    skip: skip || !projectId,
  });
  const states = useMemo(() => inColumnOrder(data?.getStatesProject), [data]);
  return { states, loading, refetch };
}

/**
 * The states of several spaces, in column order, with one cache watch per space: for a view
 * whose many rows would otherwise each watch their own space's states.
 */
export function useStatesOfSpaces(spaceIds: readonly string[]): ReadonlyMap<string, StateType[]> {
  const client = useApolloClient();
  const key = [...new Set(spaceIds)].sort().join('\n');
  const [states, setStates] = useState<ReadonlyMap<string, StateType[]>>(() => new Map());
  useEffect(() => {
    if (!key) return;
    const subscriptions = key.split('\n').map((project) =>
      client.watchQuery<StatesData>({ query: GET_STATES_PROJECT, variables: { project } }).subscribe({
        next: ({ data }) => setStates((previous) => new Map(previous).set(project, inColumnOrder(data?.getStatesProject))),
        error: () => undefined,
      }),
    );
    return () => subscriptions.forEach((s) => s.unsubscribe());
  }, [client, key]);
  return states;
}
