import type { ApolloClient } from '@apollo/client';
import { CREATE_STATE, DELETE_STATE, GET_STATES_PROJECT, UPDATE_STATE } from 'src/js/queries';
import { FALLBACK_STATE_ICON, type StateProject } from 'src/js/types';

/** A state of a workflow as templates hold it. */
export interface WorkflowState {
  name: string;
  icon: number;
}

type Client = ApolloClient<unknown>;

/** The space's states from the server (never the cache), in position order. */
export async function fetchSpaceStates(client: Client, spaceId: string): Promise<StateProject[]> {
  const { data } = await client.query<{ getStatesProject: StateProject[] | null }>({
    query: GET_STATES_PROJECT,
    variables: { project: spaceId },
    fetchPolicy: 'network-only',
  });
  return [...(data?.getStatesProject ?? [])].sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
}

export async function getSpaceStates(client: Client, spaceId: string): Promise<WorkflowState[]> {
  const states = await fetchSpaceStates(client, spaceId);
  return states.map((s) => ({ name: s.value ?? '', icon: typeof s.icon === 'number' ? s.icon : FALLBACK_STATE_ICON }));
}

/**
 * Makes the space's workflow the wanted one: the state at each index takes the wanted name, icon
 * and position (created when missing), states beyond the wanted count are deleted. The final
 * workflow is read again so the cache holds it.
 */
export async function syncSpaceStates(client: Client, spaceId: string, wanted: readonly WorkflowState[]): Promise<void> {
  const existing = await fetchSpaceStates(client, spaceId);
  const requests: Promise<unknown>[] = wanted.map((state, index) => {
    const position = index + 1;
    const current = existing[index];
    if (current) {
      return client.mutate({
        mutation: UPDATE_STATE,
        variables: { state: current.id, value: state.name, icon: state.icon, position },
      });
    }
    return client
      .mutate<{ createState: StateProject | null }>({
        mutation: CREATE_STATE,
        variables: { project: spaceId, value: state.name, position },
      })
      .then(({ data }) => {
        const id = data?.createState?.id;
        if (id) return client.mutate({ mutation: UPDATE_STATE, variables: { state: id, icon: state.icon } });
        return undefined;
      });
  });
  for (const extra of existing.slice(wanted.length)) {
    requests.push(client.mutate({ mutation: DELETE_STATE, variables: { state: extra.id } }));
  }
  await Promise.all(requests);
  await fetchSpaceStates(client, spaceId);
}

/** Names trimmed, blank ones dropped; nothing is sent when none is left. */
export async function applySpaceStates(client: Client, spaceId: string, states: readonly WorkflowState[]): Promise<boolean> {
  const kept = states.map((s) => ({ name: s.name.trim(), icon: s.icon })).filter((s) => s.name !== '');
  if (kept.length === 0) return false;
  await syncSpaceStates(client, spaceId, kept);
  return true;
}
